#pragma once
// The application: the Qt host, one Simulator, and a window for every form the
// Simulator creates. It ends when CPU 0's window goes.

#include <functional>
#include <memory>

#include "shell/form.h"
#include "shell/view/qt_platform.h"

namespace pentavore {

class Simulator;

class Application {
 public:
  // A QApplication must exist for as long as this object does.
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Simulator& Sim() { return *Sim_; }
  QtPlatform& Host() { return Host_; }

  // Starts CPU 0 and shows its window.
  void Start();
  // What ending the application does; the event loop's exit unless replaced.
  std::function<void()> Quit;

 private:
  void MakeWindow(Form& form);
  void WatchMainWindow(Form& form);
  void MainWindowEvent(Form::Event event);

  QtPlatform Host_;
  std::unique_ptr<Simulator> Sim_;
  Form* MainForm_ = nullptr;
  int MainFormWatch_ = 0;
};

}  // namespace pentavore
