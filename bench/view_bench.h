#pragma once
// What the window benchmarks share: the processor time of this process, the command line
// an application is made with, the application on the offscreen platform, and a second of
// the real event loop.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "app/view/application.h"

namespace pentavore {

inline double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The command line each benchmark's application is made with.
struct Arguments {
  explicit Arguments(const char* program) { std::snprintf(name, sizeof name, "%s", program); }
  int argc = 1;
  char name[64] = {};
  char* argv[2] = {name, nullptr};
};

// The whole application on the offscreen platform, started as a user starts it.
struct OffscreenApplication {
  explicit OffscreenApplication(const char* Program) : Args(Offscreen(Program)), Qt(Args.argc, Args.argv) {
    App.Start();
  }
  static const char* Offscreen(const char* Program) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return Program;
  }
  Arguments Args;
  QApplication Qt;
  Application App;
};

// Lets the event loop run for a second; returns the wall time it took, in seconds.
inline double RunEventLoopForASecond() {
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer::singleShot(1000, &loop, &QEventLoop::quit);
  loop.exec();
  return static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
}

}  // namespace pentavore
