# The libFuzzer flags of each target, for ./test and fuzz/long-run.sh (sourced by both): the
# longest input that still means something to the target (-max_len), the largest single
# allocation one input may make (-malloc_limit_mb) and the memory of the whole process
# (-rss_limit_mb). With them each input's work stays bounded as the corpus grows: a grown
# corpus otherwise fills with inputs of libFuzzer's default length that only cost more, and a
# larger allocation than the target's own ceilings allow is a finding, not a slow input.
fuzz_options() {
    case $1 in
    # A header, a 256-colour table and rows: pictures whose rows the input can fill.
    bitmap_file) echo -max_len=8192 -malloc_limit_mb=32 -rss_limit_mb=768 ;;
    # A command line: the program's own limit is far below this.
    command_tail) echo -max_len=512 -malloc_limit_mb=32 -rss_limit_mb=768 ;;
    # A header, a table, pixels and the call's numbers: the largest header with a full
    # 256-colour table and rows beside it. More rows are more of the same, and each input
    # shrinks its whole picture into the window, at a cost that follows the pixels.
    dib) echo -max_len=2048 -malloc_limit_mb=64 -rss_limit_mb=768 ;;
    # A DOS name: two MAX_PATHs leave room for every kind of overlong one.
    dos_path) echo -max_len=520 -malloc_limit_mb=32 -rss_limit_mb=768 ;;
    # A settings file: a dozen lines longer than the program's 80-byte buffers. The reader's
    # chunk and line ceiling lie far beyond either length, so a longer file is more of the
    # same lines, read eleven times an input.
    profile) echo -max_len=1024 -malloc_limit_mb=32 -rss_limit_mb=768 ;;
    # A registry file: keys with names at the 255-character ceiling and their values, or key
    # paths as deep as the 512 levels the platform allows. Longer, it is more of the same lines,
    # and a deeper path costs with the square of its depth.
    registry_file) echo -max_len=1024 -malloc_limit_mb=32 -rss_limit_mb=768 ;;
    # A wave image: its chunks and some samples.
    wave) echo -max_len=4096 -malloc_limit_mb=32 -rss_limit_mb=768 ;;
    *) echo -max_len=4096 -malloc_limit_mb=32 -rss_limit_mb=768 ;;
    esac
}
