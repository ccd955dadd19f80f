# The demo's render arguments, shared by scripts/demo.sh and the test that
# renders them with the Linux and the Windows build. Source it; it sets
# demo_args.
#
# Lane 0-2: drums on channel 10 (kick, snare, hats with LFO-modulated velocity).
# Lane 3: upward arpeggio an octave up; lane 4: chords in quarter notes;
# lane 5: a filter controller; lane 6: downward arpeggio on a custom pattern with accents.
demo_args=(--tempo 112 --beats 32 --hold 60,63,67,70
  --set "Chan. 0=10" --set "Msg. Num. 0=36" --set "Beats 0=4"
  --set "Seq. On 1=1" --set "Chan. 1=10" --set "Msg. Num. 1=38" --set "Beats 1=3" --set "Shift 1=4"
  --set "Seq. On 2=1" --set "Chan. 2=10" --set "Msg. Num. 2=42" --set "Beats 2=7" --set "Steps 2=12"
  --set "Rate 2=32" --set "LFO  Amount 2=60" --set "LFO  Speed 2=0.5" --set "Msg. Len.2=30"
  --set "Seq. On 3=1" --set "Mode 3=1" --set "Beats 3=5" --set "Steps 3=8" --set "Transpose 4=12"
  --set "Msg. Len.3=80"
  --set "Seq. On 4=1" --set "Mode 4=3" --set "Beats 4=3" --set "Steps 4=8" --set "Rate 4=4"
  --set "Msg. Val. 4=70"
  --set "Seq. On 5=1" --set "Mode 5=4" --set "Msg. Num. 5=74" --set "Msg. Val. 5=90" --set "Beats 5=5"
  --set "LFO  Amount 5=50" --set "LFO  Speed 5=1"
  --set "Seq. On 6=1" --set "Mode 6=2" --set "Custom pattern 7=1" --set "Custom stored 7=1" --set "Step mask low 7=46261"
  --set "Accent mask low 7=4369" --set "Rate 6=16" --set "Msg. Val. 6=80")
