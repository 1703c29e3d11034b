// The game at rest: the real launcher and Trovel.bin started in a program folder of their own,
// as a player starts them, then left alone at the main menu for 10 s of wall time; "cpu %" is
// the process's CPU time (all its threads) over that wall time, in percent of one core. Beside it
// the floor an SDL program pays for the same rest: an 800 x 600 window (or the desktop full
// screen) whose loop wakes 60 times a second through SDL_WaitEventTimeout and shows its window
// surface, in a process of its own. StartUp is the time from the start to the main menu (the
// game writes "Display FPS" once its start-up pictures are done and the menu comes next):
// "wall s" counts the start-up pictures' hold and fades, "cpu s" what the start-up burns.
// "window" 1 is windowed, 0 the desktop full screen. The video driver comes from
// SDL_VIDEODRIVER ("dummy" when there is no DISPLAY either); run it under Xvfb (with a window
// manager) for the X11 figures. TROVEL_BENCH_GAME_DIR names another folder holding Trovel,
// Trovel.bin and Data (an older build, for before-and-after figures from the same bench).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kRestSeconds = 10.0;

std::string GameFolder() {
  if (const char* dir = std::getenv("TROVEL_BENCH_GAME_DIR")) return dir;
  return fs::read_symlink("/proc/self/exe").parent_path().string();
}

// CPU seconds of a process and all its threads so far (user and system).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && (fields >> field); ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void SetDriverEnvironment() {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

std::string DriverName() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver != nullptr ? driver : "x11";
}

class GameRun {
 public:
  explicit GameRun(bool windowed) {
    SetDriverEnvironment();
    std::string pattern = (fs::temp_directory_path() / "trovel-idle-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    m_Folder = pattern;
    const std::string from = GameFolder();
    std::error_code ec;
    fs::create_directories(m_Folder + "/game");
    fs::create_directories(m_Folder + "/runtime");
    for (const char* file : {"Trovel", "Trovel.bin"})
      fs::copy_file(from + "/" + file, m_Folder + "/game/" + file, ec);
    fs::copy(from + "/Data", m_Folder + "/game/Data", fs::copy_options::recursive, ec);
    std::ofstream(m_Folder + "/game/Trovel.CFG")
        << "[Options]\r\nFull Screen=" << (windowed ? "0" : "1") << "\r\n";
    m_Start = Clock::now();
    m_Pid = fork();
    if (m_Pid == 0) {
      setenv("XDG_RUNTIME_DIR", (m_Folder + "/runtime").c_str(), 1);
      setenv("XDG_DATA_HOME", (m_Folder + "/data-home").c_str(), 1);
      std::freopen("/dev/null", "w", stderr);
      const std::string program = m_Folder + "/game/Trovel";
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~GameRun() {
    if (m_Pid > 0) {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, nullptr, 0);
    }
    std::error_code ec;
    if (!m_Folder.empty()) fs::remove_all(m_Folder, ec);
  }
  // Seconds from the start to the main menu; negative when it never came.
  double WaitForMenu(double limitSeconds) {
    while (std::chrono::duration<double>(Clock::now() - m_Start).count() < limitSeconds) {
      std::ifstream in(m_Folder + "/game/Trovel.CFG");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("Display FPS=") != std::string::npos) {
        return std::chrono::duration<double>(Clock::now() - m_Start).count();
      }
      if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid) {
        m_Pid = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  pid_t Pid() const { return m_Pid; }

 private:
  std::string m_Folder;
  pid_t m_Pid = -1;
  Clock::time_point m_Start;
};

void IdleMenu(benchmark::State& state) {
  const bool windowed = state.range(0) == 1;
  for (auto _ : state) {
    GameRun game(windowed);
    if (game.WaitForMenu(60.0) < 0) return state.SkipWithError("the game did not reach its menu");
    // The menu's own entrance (its fade in) is over before the rest is measured.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuBefore = CpuSeconds(game.Pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kRestSeconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(game.Pid()) - cpuBefore;
    state.SetIterationTime(wall);
    state.counters["cpu %"] = cpu / wall * 100.0;
  }
  state.SetLabel(DriverName() + (windowed ? " window" : " full screen"));
}
BENCHMARK(IdleMenu)->ArgName("window")->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

void StartUp(benchmark::State& state) {
  const bool windowed = state.range(0) == 1;
  for (auto _ : state) {
    GameRun game(windowed);
    const double wall = game.WaitForMenu(60.0);
    if (wall < 0) return state.SkipWithError("the game did not reach its menu");
    state.SetIterationTime(wall);
    state.counters["wall s"] = wall;
    state.counters["cpu s"] = CpuSeconds(game.Pid());
  }
  state.SetLabel(DriverName() + (windowed ? " window" : " full screen"));
}
BENCHMARK(StartUp)->ArgName("window")->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

// The reference: a bare SDL program at rest, in a child process so that its CPU time is its own.
// It shows its window (the desktop full screen when asked) and then, 60 times a second, wakes,
// handles its events and presents its unchanged window surface. Until start-up it reports
// nothing; the parent measures the child's CPU time as for the game.
[[noreturn]] void RunReferenceChild(bool windowed, int readyFd) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(1);
  SDL_Window* window = SDL_CreateWindow("Reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                        windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (window == nullptr) _exit(1);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface != nullptr) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 16, 20, 48));
  SDL_UpdateWindowSurface(window);
  char ready = 1;
  (void)!write(readyFd, &ready, 1);
  Uint32 next = SDL_GetTicks() + 16;
  for (;;) {
    SDL_Event event;
    const int left = static_cast<int>(next - SDL_GetTicks());
    if (left > 0 && SDL_WaitEventTimeout(&event, left) != 0) {
      if (event.type == SDL_QUIT) _exit(0);
      continue;
    }
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) _exit(0);
    }
    // Nothing changed: an empty update, as the game's presenter sends nothing.
    SDL_UpdateWindowSurfaceRects(window, nullptr, 0);
    next += 16;
  }
}

void SdlIdleLoop(benchmark::State& state) {
  const bool windowed = state.range(0) == 1;
  SetDriverEnvironment();
  for (auto _ : state) {
    int ready[2];
    if (pipe(ready) != 0) return state.SkipWithError("no pipe");
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      RunReferenceChild(windowed, ready[1]);
    }
    close(ready[1]);
    char c = 0;
    const bool started = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (!started) {
      waitpid(child, nullptr, 0);
      return state.SkipWithError("the reference did not start");
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuBefore = CpuSeconds(child);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kRestSeconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(child) - cpuBefore;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    state.SetIterationTime(wall);
    state.counters["cpu %"] = cpu / wall * 100.0;
  }
  state.SetLabel(DriverName() + (windowed ? " window" : " full screen"));
}
BENCHMARK(SdlIdleLoop)
    ->ArgName("window")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
