# Orvandel settings: the player's options, read at start and written back by the
# options window. A copy lives in the user's data folder (~/.local/share/Orvandel/)
# when the installation folder is read-only; that copy is then the one in use.
$Section options
  # 0 chooses the screen mode by itself; 1 is 1024x768, 2 is 1280x800, 3 is 1360x768.
  vidmode       0
  FullScreen    OFF
  # Volumes 0..100.
  MusicVolume   80
  SoundVolume   80
  MusicEnabled  ON
  SoundEnabled  ON
$EndOfSection
$Section fonts
  # Font files under fonts\ (made by scripts/build-fonts from DejaVu), and for each font
  # slot its number in this list from 1.
  fonts         (dejavu-sans-12.fnt, dejavu-sans-bold-16.fnt, dejavu-serif-bold-28.fnt, dejavu-sans-condensed-10.fnt, dejavu-sans-condensed-bold-16.fnt, dejavu-sans-mono-12.fnt, dejavu-sans-14.fnt)
  MainFont      1
  LargeFont     2
  HugeFont      3
  SmallFont     4
  NumericFont   5
  ConsoleFont   6
  MediumFont    7
$EndOfSection
