// Start-up to the first shown window: the program (build/tarvin) against a minimal Qt Widgets
// program built beside it (build/minimal_qt_window), launched in turn, both ending at their first
// painted main window (TARVIN_EXIT_WHEN_SHOWN=1: they write "shown" and quit). The time is the wall
// time from the launch to that line. Offscreen always; under X11 too when DISPLAY is set, or with
// --x11 on an Xvfb of the benchmark's own. A run takes each side's fastest of three starts, the
// sides alternating: a start slowed by other work on the machine does not count. (Keeping each
// started process on one processor made both sides slower, as Qt starts threads of its own, and
// the spread no narrower.) With --first-start each start is a first one: a HOME of its own, new
// and empty, so nothing is read from a cache of earlier starts.
//   build/bench_startup [--runs N] [--x11] [--first-start]
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int MinimumRuns = 7;
constexpr int TimeoutMs = 60000;
// Starts of each side in one run: its time is the fastest, the others were slowed by other work.
constexpr int StartsPerRun = 3;

struct Platform
{
    QString name;
    std::string qpa;
    std::string display; // empty: none
};

struct Stats
{
    double median = 0, min = 0, max = 0;
};

Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// Whether each start gets a new empty HOME (--first-start).
bool firstStarts = false;

std::vector<std::string> childEnvironment(const Platform &platform, const QString &settings)
{
    std::vector<std::string> env;
    const char *const replaced[] = {"QT_QPA_PLATFORM=", "DISPLAY=", "TARVIN_EXIT_WHEN_SHOWN=", "TARVIN_SETTINGS="};
    // A first start's HOME is given at its launch; the user's folders of the XDG kind follow it.
    const char *const ownHome[] = {"HOME=", "XDG_CACHE_HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME="};
    const auto startsWith = [](const std::string &entry) {
        return [&entry](const char *name) { return entry.rfind(name, 0) == 0; };
    };
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (std::none_of(std::begin(replaced), std::end(replaced), startsWith(entry)) &&
            !(firstStarts && std::any_of(std::begin(ownHome), std::end(ownHome), startsWith(entry))))
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform.qpa);
    if (!platform.display.empty())
        env.push_back("DISPLAY=" + platform.display);
    env.push_back("TARVIN_EXIT_WHEN_SHOWN=1");
    env.push_back("TARVIN_SETTINGS=" + settings.toStdString());
    return env;
}

// Milliseconds from the launch to the program's "shown"; none when it did not say so in time.
std::optional<double> launchOnce(const QString &program, const std::vector<std::string> &environment,
                                 const QString &errorLog)
{
    // Made and removed outside the timing.
    std::optional<QTemporaryDir> home;
    std::vector<std::string> env = environment;
    if (firstStarts) {
        home.emplace();
        env.push_back("HOME=" + home->path().toStdString());
    }
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const std::string path = program.toStdString();
    const std::string log = errorLog.toStdString();
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};

    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string seen;
    std::optional<double> elapsed;
    while (!elapsed) {
        const int left =
            TimeoutMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0)
            break;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, size_t(n));
        if (seen.find("shown\n") != std::string::npos)
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    if (!elapsed)
        kill(pid, SIGKILL);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return elapsed;
}

// An X server of the benchmark's own on a free display; its process id, or 0.
pid_t startXvfb(std::string &display)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return 0;
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string path = xvfb.toStdString();
        const std::string fd = std::to_string(fds[1]);
        execl(path.c_str(), path.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (pid < 0 || number.empty()) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return 0;
    }
    display = ":" + number;
    return pid;
}

void printStats(const char *label, const Stats &s)
{
    std::printf("  %-12s %8.1f ms (min %.1f, max %.1f)\n", label, s.median, s.min, s.max);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Single starts spread widely on a busy machine: more runs steady the medians.
    int runs = 31;
    bool ownX = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--x11"))
            ownX = true;
        else if (args[i] == QLatin1String("--first-start"))
            firstStarts = true;
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(MinimumRuns, args[++i].toInt());
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString tarvin = QDir(dir).filePath(QStringLiteral("tarvin"));
    const QString minimal = QDir(dir).filePath(QStringLiteral("minimal_qt_window"));
    for (const QString &p : {tarvin, minimal})
        if (!QFileInfo(p).isExecutable()) {
            std::fprintf(stderr, "%s is not built\n", qPrintable(p));
            return 1;
        }
    QTemporaryDir temp;
    const QString settings = temp.filePath(QStringLiteral("tarvin.reg"));
    const QString errorLog = temp.filePath(QStringLiteral("stderr.txt"));

    std::vector<Platform> platforms = {{QStringLiteral("offscreen"), "offscreen", {}}};
    pid_t xvfb = 0;
    if (ownX) {
        std::string display;
        xvfb = startXvfb(display);
        if (xvfb)
            platforms.push_back(
                {QStringLiteral("x11 (own Xvfb %1)").arg(QString::fromStdString(display)), "xcb", display});
        else
            std::printf("no Xvfb to start: x11 skipped\n");
    } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        platforms.push_back({QStringLiteral("x11 (%1)").arg(qEnvironmentVariable("DISPLAY")), "xcb",
                             qEnvironmentVariable("DISPLAY").toStdString()});
    }

    std::printf("start-up to the first shown window, %d runs of each, a run the fastest of %d alternating starts%s\n",
                runs, StartsPerRun, firstStarts ? ", each a first start (a new empty HOME)" : "");
    std::optional<Stats> worst;
    int failures = 0;
    for (const Platform &platform : platforms) {
        const std::vector<std::string> env = childEnvironment(platform, settings);
        // Launches of each first: the files they read are in the cache for both alike.
        for (int warm = 0; warm < 2; ++warm) {
            launchOnce(tarvin, env, errorLog);
            launchOnce(minimal, env, errorLog);
        }
        std::vector<double> real, reference, ratios;
        for (int i = 0; i < runs && failures == 0; ++i) {
            std::optional<double> a, b;
            for (int start = 0; start < StartsPerRun && failures == 0; ++start) {
                // Alternating which goes first, so neither always follows the other.
                std::optional<double> x, y;
                if ((i + start) % 2 == 0) {
                    x = launchOnce(tarvin, env, errorLog);
                    y = launchOnce(minimal, env, errorLog);
                } else {
                    y = launchOnce(minimal, env, errorLog);
                    x = launchOnce(tarvin, env, errorLog);
                }
                if (!x || !y) {
                    ++failures;
                    std::fprintf(stderr, "%s: a program did not show its window within %d s\n",
                                 qPrintable(platform.name), TimeoutMs / 1000);
                    break;
                }
                a = a ? std::min(*a, *x) : *x;
                b = b ? std::min(*b, *y) : *y;
            }
            if (failures)
                break;
            real.push_back(*a);
            reference.push_back(*b);
            ratios.push_back(*a / *b);
        }
        if (real.empty())
            continue;
        std::printf("%s:\n", qPrintable(platform.name));
        printStats("tarvin", statsOf(real));
        printStats("minimal Qt", statsOf(reference));
        const Stats r = statsOf(ratios);
        std::printf("ratio start-up / minimal Qt (%s): %.2f (min %.2f, max %.2f)\n", qPrintable(platform.name),
                    r.median, r.min, r.max);
        if (!worst || r.median > worst->median)
            worst = r;
    }
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (!worst)
        return 1;
    // The last line: the platform where the program is furthest behind.
    std::printf("ratio start-up / minimal Qt: %.2f (min %.2f, max %.2f)\n", worst->median, worst->min, worst->max);
    return failures ? 1 : 0;
}
