# Every value type, sections, lists and includes
$Section options
  vidmode       2
  FullScreen    OFF
  Volume        080
  Big           2147483648
  Ratio         0.333333
  Small         -1.5e-7
  Name          "Joe ""M"" "
  Plain         some text
  Hex           0x1F
  fonts         (a.fnt, "b, c.fnt", "")
  long          (one,
                 two,   three)
  empty         ()
  $Section inner
    ; nested
    x           -5
  $EndOfSection
$EndOfSection
$Include other.ctl

; end
a 1b 2
