# Frame times of the frame benchmark, native and under Wine: gnuplot -e "native='...';
# wine='...'; output='...png'" frame-times.gnuplot. Each input line is "frame milliseconds".
set terminal pngcairo size 900,420 font "sans,10"
set output output
set title "Frame times of the demo scene, 800x600, Mesa llvmpipe on Xvfb"
set xlabel "frame"
set ylabel "ms"
set yrange [0:*]
set key top right
set grid ytics
plot native using 1:2 with lines lw 1 lc rgb "#1f77b4" title "native (Linux)", \
     wine using 1:2 with lines lw 1 lc rgb "#d62728" title "Windows build under Wine"
