/*
 * Runs a private headless sway for one test and drives it from outside. The constructor writes a
 * configuration into a new directory, forks sway, waits for its sockets and outputs, then starts a
 * helper process that moves the pointer; a step that fails on the way leaves ready_ unset. Keys,
 * screenshots and window queries each run a short-lived tool through Run with ClientEnvironment,
 * while pointer actions go down a pipe to the helper, which answers line by line. runs_ numbers
 * the temporary files of those tools, and the destructor ends both processes before it removes the
 * directory. Start and FocusedWindow launch a program on that desktop and find its window in
 * sway's tree.
 */
#include "sway_fixture.h"

#include "private_x_server.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace wayland_test {

namespace fs = std::filesystem;

namespace {

// Sway refuses to run as root: a root test runs it as this ordinary user, whose clients the
// root test's own programs are allowed to be.
constexpr const char *kUser = "hostwin-sway";

// A file that cannot be opened reads as an empty string, which callers see as no output or no
// picture.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The user, made on first use. Tests start compositors in parallel: one process at a time
// looks and adds, under a lock that every test process takes.
std::optional<passwd> CompositorUser() {
    const int lock = open("/tmp/hostwin-sway-user.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return std::nullopt;
    // Blocks until any other test process has finished its own look and add.
    flock(lock, LOCK_EX);
    if (!getpwnam(kUser)) {
        Process add("useradd",
                    {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser}, {},
                    "/dev/null");
        add.WaitExit(30000);
    }
    // Looked up again whether or not useradd ran: this lookup, not useradd's exit code, decides if
    // there is a user.
    const passwd *found = getpwnam(kUser);
    std::optional<passwd> user;
    // The copy's strings still point into getpwnam's own storage, which a later call may
    // overwrite; the constructor uses only the numeric ids.
    if (found)
        user = *found;
    flock(lock, LOCK_UN);
    close(lock);
    return user;
}

// A binary PPM as grim writes it: "P6\n<w> <h>\n255\n", then red, green, blue.
std::optional<Capture> ReadPpm(const std::string &bytes, int x, int y) {
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    // A field that cannot be parsed ends up as zero or stays at it, so a broken or empty header is
    // refused here too.
    if (magic != "P6" || width <= 0 || height <= 0 || max != 255)
        return std::nullopt;
    // Exactly one whitespace byte parts the header from the pixels. Skipping more would eat pixel
    // bytes that happen to look like whitespace.
    in.get();
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Three bytes a pixel: 640 x 480 needs 921600 bytes after the header. Bytes beyond that are
    // ignored.
    if (bytes.size() < start + count * 3)
        return std::nullopt;
    Capture capture;
    capture.area = {x, y, width, height};
    capture.pixels.resize(count);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + start);
    // Packs each pixel as 0xRRGGBB: the bytes 255, 128, 0 become 0xFF8000.
    for (std::size_t i = 0; i < count; ++i, p += 3)
        capture.pixels[i] = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    return capture;
}

} // namespace

Sway::Sway(std::vector<OutputShape> outputs, const std::string &config)
    : outputs_(std::move(outputs)) {
    // A pointer tool that went away must fail the check, not end the test.
    signal(SIGPIPE, SIG_IGN);
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hostwin-sway-XXXXXX";
    // mkdtemp puts the real name into pattern in place. dir_ is set only after it succeeds, so the
    // destructor has nothing to remove otherwise.
    if (!mkdtemp(pattern.data()))
        return;
    dir_ = pattern;
    // mkdtemp makes the directory for its owner alone; when the test is root, sway's ordinary user
    // must be able to pass through it to the configuration and the runtime directory.
    chmod(dir_.c_str(), 0755);
    runtime_ = dir_ + "/runtime";
    if (mkdir(runtime_.c_str(), 0700) != 0)
        return;

    std::optional<passwd> user;
    // Only root needs the other user. The runtime directory becomes that user's, since sway
    // creates its sockets there.
    if (geteuid() == 0) {
        user = CompositorUser();
        if (!user || chown(runtime_.c_str(), user->pw_uid, user->pw_gid) != 0)
            return;
    }
    std::string text;
    // Outputs stand side by side from the left. The mode is in pixels but the position is in
    // scaled units: after an 800 pixel wide output at scale 2, the next one starts at x 400.
    // OutputArea must compute the same places.
    for (std::size_t i = 0, x = 0; i < outputs_.size(); ++i) {
        const OutputShape &o = outputs_[i];
        text += "output " + OutputName(i) + " mode " + std::to_string(o.width) + "x" +
                std::to_string(o.height) + " position " + std::to_string(x) + " 0 scale " +
                std::to_string(o.scale) + "\n";
        x += static_cast<std::size_t>(o.width / o.scale);
    }
    text += config;
    // The unnamed stream is closed at the end of this statement, so the text is on file before
    // sway is forked.
    std::ofstream(dir_ + "/config") << text;
    chmod((dir_ + "/config").c_str(), 0644);

    const std::string log = dir_ + "/sway.log";
    const std::string count = std::to_string(outputs_.size());
    const std::string uid = user ? std::to_string(user->pw_uid) : "";
    const std::string gid = user ? std::to_string(user->pw_gid) : "";
    const std::string config_path = dir_ + "/config";
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out, 1);
        dup2(out, 2);
        // Nothing of the test's own session reaches the compositor.
        clearenv();
        // The environment was just emptied, and execlp looks for setpriv and sway along this path.
        setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // No monitor, input device or graphics card is needed: outputs exist in memory, pixman
        // draws in software, and wlroots creates as many outputs as the configuration names.
        setenv("WLR_BACKENDS", "headless", 1);
        setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
        setenv("WLR_RENDERER", "pixman", 1);
        setenv("WLR_HEADLESS_OUTPUTS", count.c_str(), 1);
        if (user) {
            setenv("HOME", dir_.c_str(), 1);
            // setpriv changes user and group, drops the extra groups and then becomes sway in the
            // same process, so pid_ is sway's own in both branches.
            execlp("setpriv", "setpriv", ("--reuid=" + uid).c_str(), ("--regid=" + gid).c_str(),
                   "--clear-groups", "sway", "-c", config_path.c_str(),
                   static_cast<char *>(nullptr));
        } else {
            execlp("sway", "sway", "-c", config_path.c_str(), static_cast<char *>(nullptr));
        }
        // Reached only when exec failed. _exit keeps the forked copy from running the test
        // program's exit handlers or flushing its buffers.
        _exit(127);
    }
    if (pid_ < 0)
        return;
    // Ready once its sockets are there and every output has the mode the configuration gives.
    ready_ = WaitUntil(
        [&] {
            // Zero means that sway still runs. Once it has ended, no later poll can succeed.
            if (waitpid(pid_, nullptr, WNOHANG) != 0)
                return false;
            std::error_code ignored;
            for (const auto &entry : fs::directory_iterator(runtime_, ignored)) {
                const std::string name = entry.path().filename();
                // The socket, such as wayland-1, has a lock file beside it that must not be taken
                // for it. Only the name is kept, as clients look it up in XDG_RUNTIME_DIR; the IPC
                // socket below is kept as a full path for SWAYSOCK.
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                    socket_ = name;
                if (name.rfind("sway-ipc.", 0) == 0)
                    ipc_ = entry.path();
            }
            if (socket_.empty() || ipc_.empty())
                return false;
            // Needs only the IPC socket, so it works before ready_ is set. While sway does not
            // answer yet, the text is empty and the searches below lead to another poll.
            std::string answer = Message("get_outputs");
            // With the whitespace gone, the search does not depend on how swaymsg lays out its
            // JSON: 800 x 600 is looked for as "current_mode":{"width":800,"height":600.
            std::erase_if(answer,
                          [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
            for (std::size_t i = 0; i < outputs_.size(); ++i) {
                const std::string mode =
                    "\"current_mode\":{\"width\":" + std::to_string(outputs_[i].width) +
                    ",\"height\":" + std::to_string(outputs_[i].height);
                if (answer.find("\"" + OutputName(i) + "\"") == std::string::npos ||
                    answer.find(mode) == std::string::npos)
                    return false;
            }
            return true;
        },
        20000);
    if (!ready_)
        std::fprintf(stderr, "sway did not start:\n%s\n", ReadFile(log).c_str());
    else if (!StartPointer())
        ready_ = false;
}

// Starts the pointer helper with one pipe for its commands and one for its answers, and succeeds
// once it has reported itself. All pipe ends close on exec, so the helper keeps just the copies
// made by dup2 and can see the end of its input when the test closes its side.
bool Sway::StartPointer() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e)
        environment.push_back(*e);
    for (const auto &[key, value] : ClientEnvironment())
        environment.push_back(key + "=" + value);
    // These pointers lead into the strings of environment, which must not grow or go away from
    // here until execve.
    std::vector<char *> envp;
    for (auto &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = dir_ + "/pointer.log";
    pointer_pid_ = fork();
    if (pointer_pid_ == 0) {
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(in[0], 0);
        dup2(out[1], 1);
        if (err >= 0)
            dup2(err, 2);
        char *argv[] = {const_cast<char *>(VIRTUAL_POINTER_BINARY), nullptr};
        execve(VIRTUAL_POINTER_BINARY, argv, envp.data());
        _exit(127);
    }
    // The helper's ends are closed here, or a read would never report that the helper has gone.
    close(in[0]);
    close(out[1]);
    pointer_in_ = in[1];
    pointer_out_ = out[0];
    // Checked after the remaining ends are stored, so that the destructor closes them even when
    // fork failed.
    if (pointer_pid_ < 0)
        return false;
    return PointerAnswer();
}

// The next line the pointer writes: "ready" or "ok" is a success.
bool Sway::PointerAnswer() const {
    // Reads byte by byte so that nothing after the newline is consumed, and polls in steps of 100
    // ms to keep the 10 second limit.
    std::string line;
    const std::uint64_t until = NowMs() + 10000;
    while (NowMs() < until) {
        pollfd fd{pointer_out_, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char c = 0;
        // End of file, when the helper has exited, fails at once instead of waiting out the limit.
        if (read(pointer_out_, &c, 1) != 1)
            return false;
        if (c == '\n')
            return line == "ok" || line == "ready";
        line += c;
    }
    return false;
}

// The order matters: closing the pipe ends the helper's input, the helper goes before the
// compositor it is connected to, and the directory goes last because both write logs in it.
Sway::~Sway() {
    if (pointer_in_ >= 0)
        close(pointer_in_);
    if (pointer_out_ >= 0)
        close(pointer_out_);
    child_process::EndChild(pointer_pid_);
    child_process::EndChild(pid_);
    std::error_code ignored;
    if (!dir_.empty())
        fs::remove_all(dir_, ignored);
}

// The empty DISPLAY overrides one from the test run's session, so that clients do not reach an X
// server there.
std::map<std::string, std::string> Sway::ClientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtime_},
            {"WAYLAND_DISPLAY", socket_},
            {"SWAYSOCK", ipc_},
            {"DISPLAY", ""}};
}

// Indexes count from 0, wlroots' names from 1: index 0 is HEADLESS-1.
std::string Sway::OutputName(std::size_t index) const {
    return "HEADLESS-" + std::to_string(index + 1);
}

// The place in scaled units, as sway's layout has it. The index must be below the number of
// outputs.
Area Sway::OutputArea(std::size_t index) const {
    int x = 0;
    for (std::size_t i = 0; i < index; ++i)
        x += outputs_[i].width / outputs_[i].scale;
    const OutputShape &o = outputs_[index];
    return {x, 0, o.width / o.scale, o.height / o.scale};
}

// The layout starts at 0, 0, so the furthest right and bottom edges are its size: 800 x 600 beside
// 640 x 480, both at scale 1, gives 1440 x 600.
Area Sway::Layout() const {
    Area all;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const Area a = OutputArea(i);
        all.width = std::max(all.width, a.x + a.width);
        all.height = std::max(all.height, a.y + a.height);
    }
    return all;
}

// Gives the exit code, or nothing when WaitExit has none by the deadline. The output is handed
// over whatever the code, so callers check the code first.
std::optional<int> Sway::Run(const std::string &binary, const std::vector<std::string> &args,
                             std::string *output, std::uint64_t deadline_ms) const {
    const std::string log = dir_ + "/run" + std::to_string(runs_++) + ".out";
    Process process(binary, args, ClientEnvironment(), log);
    const std::optional<int> code = process.WaitExit(deadline_ms);
    if (output)
        *output = ReadFile(log);
    std::error_code ignored;
    fs::remove(log, ignored);
    return code;
}

// An empty string stands for failure. Queries such as get_outputs pass no command, and the
// argument is then left out.
std::string Sway::Message(const std::string &type, const std::string &command) const {
    std::vector<std::string> args{"-r", "-t", type};
    if (!command.empty())
        args.push_back(command);
    std::string answer;
    if (Run("swaymsg", args, &answer) != 0)
        return "";
    return answer;
}

// Filters sway's window tree with jq. The tree goes through a file because Run gives its programs
// arguments but no input; with -c each result is one line, and strings keep their JSON quotes.
std::string Sway::Tree(const std::string &filter) const {
    const std::string tree = dir_ + "/tree" + std::to_string(runs_) + ".json";
    std::string answer = Message("get_tree");
    if (answer.empty())
        return "";
    std::ofstream(tree) << answer;
    std::string out;
    const auto code = Run("jq", {"-c", filter, tree}, &out);
    std::error_code ignored;
    fs::remove(tree, ignored);
    return code == 0 ? out : "";
}

// Captures all outputs together at scale 1, so one pixel is one unit of the layout and an Area can
// index the picture directly.
std::optional<Capture> Sway::Screen() const {
    const std::string file = dir_ + "/screen" + std::to_string(runs_) + ".ppm";
    if (Run("grim", {"-s", "1", "-t", "ppm", file}) != 0)
        return std::nullopt;
    auto capture = ReadPpm(ReadFile(file), 0, 0);
    std::error_code ignored;
    fs::remove(file, ignored);
    return capture;
}

// The area starts at 0, 0 of this output, not at its place in the layout.
std::optional<Capture> Sway::ScreenOfOutput(std::size_t index) const {
    const std::string file = dir_ + "/screen" + std::to_string(runs_) + ".ppm";
    if (Run("grim", {"-o", OutputName(index), "-t", "ppm", file}) != 0)
        return std::nullopt;
    auto capture = ReadPpm(ReadFile(file), 0, 0);
    std::error_code ignored;
    fs::remove(file, ignored);
    return capture;
}

// wtype's keyboard is a new device each run: the seat tells its clients, which take the
// keyboard again, and keys sent before that never reach them. A run opens with a pause for it
// (sway's first key of a run is lost without one), long enough for a busy machine.
constexpr const char *kTypingPause = "400";

bool Sway::Type(const std::string &text) const {
    return Run("wtype", {"-s", kTypingPause, text}) == 0;
}

// All the keys go in one run and so share one pause: Tab and space become -s 400 -k Tab -k space.
bool Sway::PressKeys(const std::vector<std::string> &names) const {
    std::vector<std::string> args{"-s", kTypingPause};
    for (const std::string &name : names) {
        args.push_back("-k");
        args.push_back(name);
    }
    return Run("wtype", args) == 0;
}

// Waits for the helper's answer after each action, so they take effect in order. The first failure
// stops the rest, but actions already done stay done.
bool Sway::Pointer(const std::vector<std::string> &actions) const {
    for (const std::string &action : actions) {
        const std::string line = action + "\n";
        // With SIGPIPE ignored, writing to a helper that has gone returns an error here.
        if (write(pointer_in_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
            !PointerAnswer())
            return false;
    }
    return true;
}

bool Sway::MoveTo(int x, int y) const {
    // The position is sent with the size of the whole layout: 400, 300 on a single 800 x 600
    // output becomes "at 400 300 800 600".
    const Area all = Layout();
    return Pointer({"at " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(all.width) + " " + std::to_string(all.height)});
}

bool Sway::MoveBy(int dx, int dy) const {
    return Pointer({"by " + std::to_string(dx) + " " + std::to_string(dy)});
}

bool Sway::Click(int x, int y, const std::string &button) const {
    return MoveTo(x, y) && Pointer({"click " + button});
}

std::unique_ptr<Process> Start(const Sway &sway, const Home &home, const std::string &binary,
                               const std::vector<std::string> &args, const std::string &log_name,
                               const std::map<std::string, std::string> &extra) {
    // The test run's own settings (a headless driver, a screen size) must not reach the child.
    std::map<std::string, std::string> env{
        {"HOSTWIN_DRIVER", "wayland"}, {"HOSTWIN_HOME", home.Path()}, {"HOSTWIN_SCREEN", ""},
        {"HOSTWIN_INPUT", ""},         {"HOSTWIN_RUN_MS", ""},        {"HOSTWIN_FRAMES_DIR", ""},
    };
    // Later assignments win: the compositor's variables replace the defaults above, and the
    // caller's extra ones replace both.
    for (const auto &[key, value] : sway.ClientEnvironment())
        env[key] = value;
    for (const auto &[key, value] : extra)
        env[key] = value;
    return std::make_unique<Process>(binary, args, env, home.Path() + "/" + log_name + ".log");
}

std::optional<Area> FocusedWindow(const Sway &sway, pid_t pid, WindowPart part) {
    // sway gives window_rect relative to rect, so the content's place is their sum: a rect at 100,
    // 50 with a window_rect at 2, 25 puts the content at 102, 75.
    const std::string place = part == WindowPart::Frame
                                  ? "\\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height)"
                                  : "\\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) "
                                    "\\(.window_rect.width) \\(.window_rect.height)";
    // With no focused window of this process, the first element is null and the text reads "null
    // null null null", which the scan below rejects. Callers can therefore poll until the window
    // comes.
    const std::string rect = sway.Tree("[.. | objects | select(.pid? == " + std::to_string(pid) +
                                       " and .focused == true)] | .[0] | \"" + place + "\"");
    Area area{};
    if (std::sscanf(rect.c_str(), "\"%d %d %d %d\"", &area.x, &area.y, &area.width, &area.height) !=
            4 ||
        area.width <= 0 || area.height <= 0)
        return std::nullopt;
    return area;
}

} // namespace wayland_test
