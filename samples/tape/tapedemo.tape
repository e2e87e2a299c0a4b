# The demo tape: a BASIC loader, a loading screen and our turbo loader through the ROM, then
# the Mover game as a turbo block that only our loader reads.
basic tapedemo 10
 10 BORDER 0: CLEAR 29999: LOAD ""SCREEN$: LOAD ""CODE: RANDOMIZE USR 30000
code screen 16384 loading_screen.bin
code loader 30000 turbo_loader.bin
turbo mover.bin size=512 pilot=1500 sync1=450 sync2=450 zero=500 one=1000 pilots=2000 pause=0
