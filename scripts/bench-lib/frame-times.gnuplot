# Frame times of the first run of the frame loop, the peer, the replay and the Windows build
# under Wine: gnuplot -e "results='build/bench/results'; output='...png'" frame-times.gnuplot.
# Each input line is "frame milliseconds".
set terminal pngcairo size 900,480 font "sans,10"
set output output
set title "Frame times of the demo scene, 800x600, Mesa llvmpipe on Xvfb"
set xlabel "frame"
set ylabel "ms"
set yrange [0:*]
set key top right
set grid ytics
plot results."/frame-times-game-1.txt" using 1:2 with lines lw 1 lc rgb "#1f77b4" title "the game (native)", \
     results."/frame-times-peer-1.txt" using 1:2 with lines lw 1 lc rgb "#2ca02c" title "the peer (GLFW)", \
     results."/frame-times-replay-1.txt" using 1:2 with lines lw 1 lc rgb "#7f7f7f" title "apitrace replay", \
     results."/frame-times-wine-1.txt" using 1:2 with lines lw 1 lc rgb "#d62728" title "the game's Windows build under Wine"
