#pragma once
// Runs a program of the teaching language the way a person does: COMPILE in the compiler
// window, the loader puts it into CPU 0's memory, and RUN starts it there. Time is virtual:
// the run goes on tick by tick until the CPU stops by itself.

#include <string>

namespace pentavore {

class FakePlatform;
class Simulator;

struct CompiledRun {
  bool Compiled = false;
  bool Loaded = false;
  bool Stopped = false;  // the run ended by itself within the ticks given
  std::string Console;   // what the console shows afterwards, with its line breaks
};

struct CompiledRunOptions {
  bool Pipeline = false;  // run through the five-stage pipeline (operand forwarding on)
  int MaxTicks = 50000;   // milliseconds of virtual time the run may take
};

// Compiles Source in the current source tab, loads it into CPU 0 through the loader (a
// copy already loaded is run again) and runs it to its end. The console is cleared first.
CompiledRun CompileLoadAndRun(Simulator& Sim, FakePlatform& Platform, const std::string& Source,
                              const CompiledRunOptions& Options = {});

// Runs the program selected in CPU 0's program list from its start to its end, as above;
// returns what the console shows. Stopped tells whether it ended within the ticks given.
std::string RunSelectedProgram(Simulator& Sim, FakePlatform& Platform, const CompiledRunOptions& Options,
                               bool& Stopped);

}  // namespace pentavore
