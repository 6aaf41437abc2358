#!/bin/sh
# Encodes the synthetic moving sequence with our H.264 encoder, x264 (baseline,
# ultrafast) and OpenH264 at the same bit rates on one core, and prints pictures per
# second, produced bit rate, luma PSNR and the ratios of the others to ours.
#
# usage: bench/simulcast/compare_encoders.sh [build-dir]   (FRAMES=150 by default)
set -eu

BUILD=${1:-build}
FRAMES=${FRAMES:-150}
TOOL="$BUILD/bench/vek_h264_tool"
OH="$BUILD/bench/openh264_tool"
[ -x "$TOOL" ] || { echo "build $TOOL first (cmake --build $BUILD --target vek_h264_tool)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed for PSNR" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

psnr() { # psnr W H raw.yuv stream.264 -> average luma PSNR
    ffmpeg -hide_banner -nostats -f rawvideo -pix_fmt yuv420p -s "$1x$2" -i "$3" -i "$4" \
        -lavfi "[0:v]settb=1/30,setpts=N[ref];[1:v]settb=1/30,setpts=N[dec];[dec][ref]psnr" -f null - 2>&1 | sed -n 's/.* y:\([0-9.inf]*\).*/\1/p' | tail -1
}
kbps_of() { # kbps_of file -> produced kbit/s at 30 fps
    echo "$(wc -c < "$1") $FRAMES" | awk '{ printf "%.0f", $1 * 8 * 30 / $2 / 1000 }'
}

printf '%-10s %-6s %-9s %8s %8s %8s %10s %10s\n' size kbps encoder fps kbps_out psnr_y fps_ratio psnr_diff
for size in 640x480 1280x720; do
    W=${size%x*}; H=${size#*x}
    "$TOOL" gen "$W" "$H" "$FRAMES" "$tmp/in.yuv"
    for kbps in 768 1500; do
        ours_fps=$("$TOOL" enc "$W" "$H" "$FRAMES" "$kbps" "$tmp/in.yuv" "$tmp/ours.264" 2>&1 | sed -n 's/^fps //p')
        ours_psnr=$(psnr "$W" "$H" "$tmp/in.yuv" "$tmp/ours.264")
        printf '%-10s %-6s %-9s %8s %8s %8s %10s %10s\n' "$size" "$kbps" ours "$ours_fps" \
            "$(kbps_of "$tmp/ours.264")" "$ours_psnr" 1.00 0.00

        if command -v x264 >/dev/null; then
            x_fps=$(x264 --profile baseline --preset ultrafast --bitrate "$kbps" --fps 30 --threads 1 \
                --input-res "${W}x${H}" -o "$tmp/x264.264" "$tmp/in.yuv" 2>&1 |
                sed -n 's/^encoded [0-9]* frames, \([0-9.]*\) fps.*/\1/p')
            x_psnr=$(psnr "$W" "$H" "$tmp/in.yuv" "$tmp/x264.264")
            printf '%-10s %-6s %-9s %8s %8s %8s %10s %10s\n' "$size" "$kbps" x264 "$x_fps" \
                "$(kbps_of "$tmp/x264.264")" "$x_psnr" \
                "$(echo "$x_fps $ours_fps" | awk '{ printf "%.2f", $1 / $2 }')" \
                "$(echo "$x_psnr $ours_psnr" | awk '{ printf "%+.2f", $1 - $2 }')"
        fi
        if [ -x "$OH" ]; then
            o_fps=$("$OH" "$W" "$H" "$FRAMES" "$kbps" "$tmp/in.yuv" "$tmp/oh.264" 2>&1 | sed -n 's/^fps //p')
            o_psnr=$(psnr "$W" "$H" "$tmp/in.yuv" "$tmp/oh.264")
            printf '%-10s %-6s %-9s %8s %8s %8s %10s %10s\n' "$size" "$kbps" openh264 "$o_fps" \
                "$(kbps_of "$tmp/oh.264")" "$o_psnr" \
                "$(echo "$o_fps $ours_fps" | awk '{ printf "%.2f", $1 / $2 }')" \
                "$(echo "$o_psnr $ours_psnr" | awk '{ printf "%+.2f", $1 - $2 }')"
        fi
    done
done
