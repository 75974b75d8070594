#include "app/view/application.h"

#include <QApplication>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/view/v_scroll_bar_view.h"
#include "memory/view/memory_frames_view.h"
#include "os/monitor/view/process_states_view.h"
#include "os/monitor/view/resource_graph_view.h"
#include "pipeline/view/pipeline_chart_view.h"
#include "shell/view/bar_chart_view.h"
#include "shell/view/form_window.h"

namespace pentavore {

// The end asks no window whether it may close (every window asks its form, and a CPU
// window would ask its questions again): the core has already ended everything.
Application::Application() : Quit([] { QCoreApplication::exit(0); }), Sim_(std::make_unique<Simulator>(Host_)) {
  // Tool windows are hidden, never closed, so only CPU 0's window decides the end.
  QApplication::setQuitOnLastWindowClosed(false);
  // The hand-drawn parts that the subsystems add to their windows once they are built.
  Host_.AddWindowExtra(AttachBarCharts);
  Host_.AddWindowExtra(AttachMemoryFrames);
  Host_.AddWindowExtra(AttachPipelineChart);
  Host_.AddWindowExtra(AttachScrollBars);
  Host_.AddWindowExtra(AttachResourceGraph);
  Host_.AddWindowExtra(AttachProcessStates);
  Sim_->FormCreated = [this](Form& form) { MakeWindow(form); };
}

Application::~Application() {
  if (MainForm_) MainForm_->Unsubscribe(MainFormWatch_);
  Sim_.reset();
  // The windows of the destroyed forms have asked to be deleted; do it while Qt is here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Application::Start() {
  SimForm* cpu0 = Sim_->StartCpu();
  if (!cpu0) return;
  WatchMainWindow(*cpu0);
  cpu0->Show();
}

// Each window starts hidden or shown as its form is, and deletes itself with its form.
void Application::MakeWindow(Form& form) {
  auto* window = new FormWindow(form, nullptr, &Host_.Tasks());
  Host_.RegisterWindow(form, *window);
}

void Application::WatchMainWindow(Form& form) {
  MainForm_ = &form;
  MainFormWatch_ = form.Subscribe([this](Form::Event event) { MainWindowEvent(event); });
}

void Application::MainWindowEvent(Form::Event event) {
  if (event == Form::Event::Destroyed) {
    MainForm_ = nullptr;
    Quit();
  } else if (event == Form::Event::Visibility && !MainForm_->Visible()) {
    Quit();
  }
}

}  // namespace pentavore
