# Cursor pictures for hosts that make cursors from pictures: the hot spot is the
# pixel of the picture that points. An animated cursor's frames lie in NAME_frames
# beside its picture (default32_frames.png), Frames pictures of 32 x 32 side by
# side, each shown FrameMs milliseconds.
$Section default
  file            "default32.png"
  Frames          8
  FrameMs         133
  HotX            1
  HotY            1
$EndOfSection
$Section clock
  file            "clock.png"
  HotX            15
  HotY            15
$EndOfSection
