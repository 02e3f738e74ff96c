# Cursor pictures for hosts that make cursors from pictures: the hot spot is the
# pixel of the picture that points. default32_frames.png holds the animation,
# Frames pictures of 32 x 32 side by side, each shown FrameMs milliseconds.
$Section default
  file            "default32.png"
  frames          "default32_frames.png"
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
