// Watches a program from outside, through the X server, for the start-up benchmark
// (bench/startup_bench.py runs it; see bench/README.md). The program gets nothing but its path.
//
//   bench_x11_probe start TITLE PROGRAM [ARG...]
//     Starts PROGRAM and waits until one of its windows is captioned TITLE. Prints the time that
//     took and the peak memory of the program's whole process tree until then, then ends the tree.
//
//   bench_x11_probe enter TITLE X Y PROGRAM [ARG...]
//     As start; then clicks the client point X,Y of that window, presses End, and once the window
//     is idle presses Enter and measures until the window answers _NET_WM_PING again for good.
//
//   bench_x11_probe inout TITLE X Y N PROGRAM [ARG...]
//     As enter up to the End; then N times: Enter, BackSpace, End, each measured (the End only
//     waited for) as Enter is but with a shorter quiet period, so that a hundred rounds stay
//     affordable. Prints every press's time and longest single wait, each direction in a list.
//
// Output: one line of key=value pairs on stdout (a list's values separated by commas); anything
// amiss goes to stderr with status 1.
//
// Memory is summed over every process below this one (it makes itself the subreaper, so helpers
// that double-fork stay in the tree). Resident sets (statm) are read every 10 ms and once more
// when the caption arrives; proportional sets (smaps_rollup "Pss:", which shares each page among
// the processes that map it) cost the kernel a walk of every mapping, so they are read only every
// 50 ms and once more when the caption arrives; then the probe counts the processes outside the
// tree that map Qt libraries, which take their share of those pages from the tree's PSS.
//
// Qt answers a ping while it takes in X events on its GUI thread, but it queues a key for later
// in the same pass: a ping that arrives with the key comes back before the key is handled. So
// pings go out every 2 ms from the key on, and the window answers again when, after the last
// ping that waited longer than kStallMs, every ping has been answered promptly for kQuietMs.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSampleMs = 10;         // memory sampling
constexpr int kTreeEveryMs = 50;      // looking for new processes in the tree, and PSS
constexpr int kPingEveryMs = 2;       // while measuring a folder change
constexpr double kStallMs = 30;       // a ping waiting longer than this: the window did not answer
constexpr int kSettledMs = 5000;       // start: the tree's PSS again this long after the caption
constexpr double kQuietMs = 1000;     // answering promptly this long after the last stall: done
constexpr double kPressQuietMs = 300; // the same, for each press of a round trip
constexpr double kTimeoutMs = 120000; // for any one wait

constexpr uint32_t kKeysymBackSpace = 0xff08;
constexpr uint32_t kKeysymReturn = 0xff0d;
constexpr uint32_t kKeysymEnd = 0xff57;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double MsSince(Clock::time_point from) { return MsBetween(from, Clock::now()); }

// Whole milliseconds until then, for poll: rounded up, never below 0.
int MsUntil(Clock::time_point then) { return std::max(0, int(-MsSince(then)) + 1); }

void EndTree(pid_t group);

pid_t g_group = 0;  // the program's process group, once started

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_x11_probe: %s\n", what);
    if (g_group > 0)
        EndTree(g_group);
    std::exit(1);
}

// Stopped from outside, the probe takes the program with it.
void OnSignal(int)
{
    if (g_group > 0)
        kill(-g_group, SIGTERM);
    _exit(1);
}

// --- The process tree --------------------------------------------------------------------------

std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(taskDir.c_str());
    if (!dir)
        return children;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream file(taskDir + "/" + entry->d_name + "/children");
        pid_t child = 0;
        while (file >> child)
            children.push_back(child);
    }
    closedir(dir);
    return children;
}

std::vector<pid_t> Descendants()
{
    std::vector<pid_t> all;
    std::vector<pid_t> todo = ChildrenOf(getpid());
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        all.push_back(pid);
        for (pid_t child : ChildrenOf(pid))
            todo.push_back(child);
    }
    return all;
}

long ResidentKb(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 0;  // gone meanwhile
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The "Pss:" line of smaps_rollup, or -1 when it cannot be read: the process is gone, or it made
// itself undumpable and so keeps its mappings from other processes of the same user.
long ProportionalKb(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.compare(0, 4, "Pss:") == 0)
            return std::atol(line.c_str() + 4);
    }
    return -1;
}

// Processes outside the tree that map a Qt library: pages they share with the tree count less in
// the tree's PSS, so a Qt program running beside the benchmark (another viewer, a test) lowers it.
int OthersMappingQt(const std::vector<pid_t>& tree)
{
    int others = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = pid_t(std::atol(entry->d_name));
        if (pid <= 0 || pid == getpid() || std::find(tree.begin(), tree.end(), pid) != tree.end())
            continue;
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (line.find("/libQt6") != std::string::npos) {
                ++others;
                break;
            }
        }
    }
    closedir(proc);
    return others;
}

class TreeMemory {
public:
    // Resident sets every time; proportional sets too with lookForNewProcesses, which comes
    // seldom enough for their cost.
    void Sample(bool lookForNewProcesses)
    {
        if (lookForNewProcesses || pids_.empty())
            pids_ = Descendants();
        long sum = 0;
        for (pid_t pid : pids_)
            sum += ResidentKb(pid);
        rssKb_ = sum;
        peakKb_ = std::max(peakKb_, sum);
        processes_ = std::max(processes_, pids_.size());
        if (!lookForNewProcesses)
            return;
        const Clock::time_point began = Clock::now();
        long pss = 0;
        int unreadable = 0;
        for (pid_t pid : pids_) {
            const long kb = ProportionalKb(pid);
            if (kb >= 0)
                pss += kb;
            else if (kill(pid, 0) == 0)
                ++unreadable;  // there, but closed to us: its share is missing from the sum
        }
        pssKb_ = pss;
        peakPssKb_ = std::max(peakPssKb_, pss);
        unreadable_ = std::max(unreadable_, unreadable);
        longestPssReadMs_ = std::max(longestPssReadMs_, MsSince(began));
    }
    long PeakKb() const { return peakKb_; }
    long RssKb() const { return rssKb_; }            // of the last sample
    long PssKb() const { return pssKb_; }            // of the last sample that read it
    long PeakPssKb() const { return peakPssKb_; }
    int PssUnreadable() const { return unreadable_; } // the most processes any sample could not read
    double LongestPssReadMs() const { return longestPssReadMs_; }
    size_t Processes() const { return processes_; }
    const std::vector<pid_t>& Pids() const { return pids_; }

private:
    std::vector<pid_t> pids_;
    long peakKb_ = 0, rssKb_ = 0;
    long pssKb_ = 0, peakPssKb_ = 0;
    int unreadable_ = 0;
    double longestPssReadMs_ = 0;
    size_t processes_ = 0;
};

void ReapAny()
{
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Ends every process this one started, and waits until they are gone.
void EndTree(pid_t group)
{
    kill(-group, SIGTERM);
    for (pid_t pid : Descendants())
        kill(pid, SIGTERM);
    const Clock::time_point asked = Clock::now();
    while (!Descendants().empty()) {
        ReapAny();
        if (MsSince(asked) > 5000) {
            for (pid_t pid : Descendants())
                kill(pid, SIGKILL);
        }
        usleep(5000);
    }
    ReapAny();
}

// --- The X side --------------------------------------------------------------------------------

class Display {
public:
    Display()
    {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c_))
            Fail("cannot open the display (is DISPLAY set?)");
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        root_ = it.data->root;
        netWmName_ = Atom("_NET_WM_NAME");
        wmProtocols_ = Atom("WM_PROTOCOLS");
        netWmPing_ = Atom("_NET_WM_PING");
        // New top-level windows; and the answers to pings, which Qt sends to the root for
        // whoever selected StructureNotify (or redirects the root's children, as a manager does).
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~Display() { xcb_disconnect(c_); }

    int Fd() const { return xcb_get_file_descriptor(c_); }
    xcb_window_t Found() const { return found_; }

    // Handles what has arrived; true once a window captioned title is there.
    bool Handle(const std::string& title)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c_, create->window, XCB_CW_EVENT_MASK, &mask);
                // The caption may have been set before the mask took effect.
                CheckCaption(create->window, title);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (property->atom == netWmName_ || property->atom == XCB_ATOM_WM_NAME)
                    CheckCaption(property->window, title);
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == wmProtocols_ && message->data.data32[0] == netWmPing_)
                    pongs_.push_back(message->data.data32[3]);
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c_))
            Fail("lost the display");
        return found_ != XCB_WINDOW_NONE;
    }

    void Ping(xcb_window_t window, uint32_t serial)
    {
        xcb_client_message_event_t ping{};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = window;
        ping.type = wmProtocols_;
        ping.data.data32[0] = netWmPing_;
        ping.data.data32[1] = XCB_CURRENT_TIME;
        ping.data.data32[2] = window;
        ping.data.data32[3] = serial;  // echoed back whole with the rest of the message
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
        xcb_flush(c_);
    }

    // Serials of the pings answered since the last call, in the order the answers came.
    std::vector<uint32_t> TakePongs()
    {
        std::vector<uint32_t> taken(pongs_.begin(), pongs_.end());
        pongs_.clear();
        return taken;
    }

    // The root position of a point of window's client area.
    std::pair<int, int> RootPoint(xcb_window_t window, int x, int y)
    {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, window, root_, int16_t(x), int16_t(y)), nullptr);
        if (!reply)
            Fail("cannot find the window's position");
        const std::pair<int, int> point{reply->dst_x, reply->dst_y};
        std::free(reply);
        return point;
    }

    void Focus(xcb_window_t window)
    {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    // Real input through the server, as a user's mouse and keyboard give it.
    void Click(int rootX, int rootY)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(rootX), int16_t(rootY),
                            0);
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

    void PressKey(uint32_t keysym)
    {
        const xcb_keycode_t code = KeycodeOf(keysym);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!reply)
            Fail("cannot intern an atom");
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    std::string Property(xcb_window_t window, xcb_atom_t property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        if (!reply)
            return {};  // the window is gone
        const std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                                size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }

    void CheckCaption(xcb_window_t window, const std::string& title)
    {
        if (found_ != XCB_WINDOW_NONE)
            return;
        std::string caption = Property(window, netWmName_);
        if (caption.empty())
            caption = Property(window, XCB_ATOM_WM_NAME);
        if (caption == title)
            found_ = window;
    }

    xcb_keycode_t KeycodeOf(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(count)), nullptr);
        if (!reply)
            Fail("cannot read the keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        xcb_keycode_t code = 0;
        for (int i = 0; i < count * reply->keysyms_per_keycode && code == 0; ++i) {
            if (syms[i] == keysym)
                code = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
        }
        std::free(reply);
        if (code == 0)
            Fail("a key is missing from the keyboard mapping");
        return code;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    xcb_atom_t wmProtocols_ = XCB_ATOM_NONE, netWmPing_ = XCB_ATOM_NONE;
    xcb_window_t found_ = XCB_WINDOW_NONE;
    std::deque<uint32_t> pongs_;
};

void WaitForInput(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, std::max(ms, 0));
}

// --- The measurements --------------------------------------------------------------------------

struct Start {
    pid_t group = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    double ms = 0;
    long peakKb = 0;
    long rssKb = 0, pssKb = 0;  // when the caption arrived
    long peakPssKb = 0;
    int pssUnreadable = 0;
    double longestPssReadMs = 0;  // what reading them once cost the probe at most
    int qtElsewhere = 0;          // other processes mapping Qt libraries when the caption arrived
    size_t processes = 0;
};

Start Launch(Display& display, const std::string& title, char** program)
{
    Start start;
    TreeMemory memory;
    const Clock::time_point began = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        Fail("cannot fork");
    if (pid == 0) {
        setpgid(0, 0);
        close(display.Fd());
        execvp(program[0], program);
        std::perror(program[0]);
        _exit(127);
    }
    setpgid(pid, pid);
    start.group = pid;
    g_group = pid;

    Clock::time_point nextSample = began, nextTree = began;
    while (!display.Handle(title)) {
        const Clock::time_point now = Clock::now();
        if (now >= nextSample) {
            memory.Sample(now >= nextTree);
            if (now >= nextTree)
                nextTree = now + std::chrono::milliseconds(kTreeEveryMs);
            nextSample = now + std::chrono::milliseconds(kSampleMs);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            Fail("the program ended before its caption became the title");
        if (MsSince(began) > kTimeoutMs)
            Fail("timed out waiting for the caption");
        WaitForInput(display.Fd(), MsUntil(nextSample));
    }
    start.ms = MsSince(began);
    memory.Sample(true);
    start.window = display.Found();
    start.peakKb = memory.PeakKb();
    start.rssKb = memory.RssKb();
    start.pssKb = memory.PssKb();
    start.peakPssKb = memory.PeakPssKb();
    start.pssUnreadable = memory.PssUnreadable();
    start.longestPssReadMs = memory.LongestPssReadMs();
    start.processes = memory.Processes();
    start.qtElsewhere = OthersMappingQt(memory.Pids());
    return start;
}

struct Answering {
    double againMs = 0;       // from the key until the window answers again for good
    double longestWaitMs = 0; // the longest any one ping waited
    int stalls = 0;           // answers that came later than kStallMs
};

// Pings window every kPingEveryMs from from on; returns once it has answered promptly for quiet
// ms after the last ping that waited longer than kStallMs.
Answering PingUntilQuiet(Display& display, xcb_window_t window, Clock::time_point from, double quietMs)
{
    Answering result;
    std::map<uint32_t, Clock::time_point> waiting;
    // Answers to an earlier call's last pings may still come: serials are never reused.
    static uint32_t serial = 0;
    Clock::time_point lastStallEnd = from;
    Clock::time_point nextPing = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= nextPing) {
            display.Ping(window, ++serial);
            waiting[serial] = now;
            nextPing = now + std::chrono::milliseconds(kPingEveryMs);
        }
        display.Handle(std::string());
        const Clock::time_point arrived = Clock::now();
        for (uint32_t answered : display.TakePongs()) {
            auto it = waiting.find(answered);
            if (it == waiting.end())
                continue;
            const double waited = MsBetween(it->second, arrived);
            result.longestWaitMs = std::max(result.longestWaitMs, waited);
            if (waited > kStallMs) {
                ++result.stalls;
                lastStallEnd = arrived;
            }
            waiting.erase(it);
        }
        const bool oldestIsRecent =
            waiting.empty() || MsBetween(waiting.begin()->second, arrived) <= kStallMs;
        if (oldestIsRecent && MsBetween(lastStallEnd, arrived) >= quietMs)
            break;
        if (MsBetween(from, arrived) > kTimeoutMs)
            Fail("the window never answered steadily");
        WaitForInput(display.Fd(), MsUntil(nextPing) - 1);
    }
    result.againMs = MsBetween(from, lastStallEnd);
    return result;
}

// Prints key=values as a list: 12.3,45.6,...
void PrintList(const char* key, const std::vector<double>& values)
{
    std::printf(" %s=", key);
    for (size_t i = 0; i < values.size(); ++i)
        std::printf(i ? ",%.1f" : "%.1f", values[i]);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: bench_x11_probe start TITLE PROGRAM [ARG...]\n"
                 "       bench_x11_probe enter TITLE X Y PROGRAM [ARG...]\n"
                 "       bench_x11_probe inout TITLE X Y N PROGRAM [ARG...]\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
        return Usage();
    const std::string mode = argv[1];
    const std::string title = argv[2];
    const bool enter = mode == "enter";
    const bool inout = mode == "inout";
    if (!enter && !inout && mode != "start")
        return Usage();
    if ((enter && argc < 6) || (inout && argc < 7))
        return Usage();
    const int rounds = inout ? std::atoi(argv[5]) : 0;
    if (inout && rounds < 1)
        return Usage();
    char** program = argv + (inout ? 6 : enter ? 5 : 3);

    // Whatever the program's helpers do with their parents, they stay below this process.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, OnSignal);
    Display display;
    const Start start = Launch(display, title, program);
    std::printf("start_ms=%.1f peak_rss_kb=%ld processes=%zu rss_kb=%ld pss_kb=%ld peak_pss_kb=%ld"
                " pss_unreadable=%d pss_read_ms=%.1f qt_elsewhere=%d",
                start.ms, start.peakKb, start.processes, start.rssKb, start.pssKb, start.peakPssKb,
                start.pssUnreadable, start.longestPssReadMs, start.qtElsewhere);
    std::fflush(stdout);

    if (mode == "start") {
        // What each program holds once started, while the user reads the page: start-up's passing
        // memory is gone, and the page is drawn in both.
        PingUntilQuiet(display, start.window, Clock::now(), kSettledMs);
        TreeMemory settled;
        settled.Sample(true);
        std::printf(" settled_pss_kb=%ld", settled.PssKb());
    }
    if (enter || inout) {
        const int x = std::atoi(argv[3]);
        const int y = std::atoi(argv[4]);
        // Idle first: the page and the lists have settled.
        PingUntilQuiet(display, start.window, Clock::now(), 500);
        display.Focus(start.window);
        const auto [rootX, rootY] = display.RootPoint(start.window, x, y);
        display.Click(rootX, rootY);
        PingUntilQuiet(display, start.window, Clock::now(), 300);
        display.PressKey(kKeysymEnd);
        PingUntilQuiet(display, start.window, Clock::now(), 300);
    }
    if (enter) {
        display.PressKey(kKeysymReturn);
        const Answering answering = PingUntilQuiet(display, start.window, Clock::now(), kQuietMs);
        std::printf(" enter_ms=%.1f longest_wait_ms=%.1f stalls=%d", answering.againMs,
                    answering.longestWaitMs, answering.stalls);
    }
    if (inout) {
        // Enter opens the big folder, the folder list's line current; BackSpace goes back to its
        // parent, whose own line is then current, and End moves to the big folder's line again.
        std::vector<double> inMs, inWaitMs, outMs, outWaitMs;
        int inStalls = 0, outStalls = 0;
        const auto press = [&](uint32_t keysym, std::vector<double>& ms, std::vector<double>& waitMs,
                               int& stalls) {
            display.PressKey(keysym);
            const Answering answering = PingUntilQuiet(display, start.window, Clock::now(), kPressQuietMs);
            ms.push_back(answering.againMs);
            waitMs.push_back(answering.longestWaitMs);
            stalls += answering.stalls;
        };
        for (int i = 0; i < rounds; ++i) {
            press(kKeysymReturn, inMs, inWaitMs, inStalls);
            press(kKeysymBackSpace, outMs, outWaitMs, outStalls);
            display.PressKey(kKeysymEnd);
            PingUntilQuiet(display, start.window, Clock::now(), kPressQuietMs);
        }
        PrintList("in_ms", inMs);
        PrintList("in_longest_wait_ms", inWaitMs);
        PrintList("out_ms", outMs);
        PrintList("out_longest_wait_ms", outWaitMs);
        std::printf(" in_stalls=%d out_stalls=%d", inStalls, outStalls);
    }
    std::printf("\n");
    std::fflush(stdout);
    EndTree(start.group);
    return 0;
}
