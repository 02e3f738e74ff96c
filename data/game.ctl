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
  # Font files under fonts\, and for each font slot (MainFont, LargeFont, HugeFont,
  # SmallFont, NumericFont, ConsoleFont, MediumFont) its number in this list from 1.
  fonts         ()
$EndOfSection
