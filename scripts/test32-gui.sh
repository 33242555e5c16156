# Runs inside the 32-bit guest for `scripts/test32 --gui` (from /job/bin, with the environment of
# its job.sh): a virtual display, quotesim.exe, corvane.exe with its home folder /job/home, and
# shelldriver.exe logging in as the visitor and photographing the login dialog and the main frame
# into /job/out/shots/. Prints the seconds each step took; exits non-zero when one failed.
t0=$(date +%s)
step() { echo "gui: $1 after $(($(date +%s) - t0)) s"; }

if [ ! -f "$WINEPREFIX/.corvane-gui" ]; then
  # As scripts/wine-prefix does on the host: the skins' fonts map to the installed CJK font, and
  # windows stay unmanaged (no window manager runs on the virtual display).
  key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  for face in "微软雅黑" "Microsoft YaHei" "宋体" "SimSun" "新宋体" "NSimSun"; do
    wine reg add "$key" /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
  done
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # No `wineserver -w` here: job.sh keeps the server running (-p), so that wait would never end.
  touch "$WINEPREFIX/.corvane-gui"
  step "prefix set up for windows"
fi

Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/job/out/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:7
i=0
while [ ! -e /tmp/.X11-unix/X7 ] && [ $i -lt 300 ]; do sleep 0.2; i=$((i + 1)); done
[ -e /tmp/.X11-unix/X7 ] || { echo "gui: Xvfb did not start"; exit 1; }
step "display up"

wine ./quotesim.exe --port 0 --clock demo >/job/out/quotesim.log 2>&1 &
quotesim=$!
port=
i=0
while [ -z "$port" ] && [ $i -lt 600 ]; do
  port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' /job/out/quotesim.log 2>/dev/null)
  [ -n "$port" ] || sleep 0.5
  i=$((i + 1))
done
[ -n "$port" ] || { echo "gui: quotesim did not start"; kill $xvfb; exit 1; }
step "quotesim listening on port $port"
# The configuration is code page 936 text with CRLF lines; the port line is plain ASCII.
sed -i "s/^port=.*/port=$port\r/" /job/home/config/corvane.conf

wine /job/home/corvane.exe >/job/out/corvane.log 2>&1 &
corvane=$!
wine ./shelldriver.exe --home 'Z:\job\home\' --out 'Z:\job\out\shots\' --timeout 900 >/job/out/shelldriver.log 2>&1
rc=$?
cat /job/out/shelldriver.log
step "shelldriver finished (exit $rc)"
# The driver closed the main frame; the program ends by itself, or is stopped.
i=0
while kill -0 $corvane 2>/dev/null && [ $i -lt 120 ]; do sleep 0.5; i=$((i + 1)); done
kill $corvane $quotesim 2>/dev/null
wineserver -k
kill $xvfb 2>/dev/null
step "stopped"
exit $rc
