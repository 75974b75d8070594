// Decoding, verifying and encoding every form of every instruction: the work done on each
// instruction that is added, loaded, assembled or run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cpu/decoded_instruction.h"
#include "cpu/instruction_decoder.h"
#include "cpu/instruction_encoding.h"
#include "cpu/instruction_verifier.h"
#include "cpu/opcode_table.h"
#include "programs/program_label_table.h"

namespace pentavore {
namespace {

constexpr int16_t kRegisterCount = 16;
// The same base goes to the label added below and to each decode context, so the label and the
// context that looks it up agree on where the program starts.
constexpr int16_t kBase = 100;

// The instruction set, one program's labels, and every valid instruction text built from
// operand texts of every form.
struct InstructionForms {
  InstructionForms() {
    BuildInstructionSet(Table);
    int16_t slot = 0;
    // The label goes in before any text is tried, because the operands $loop and &$loop name it.
    Labels.AddProgramLabel("loop", 12, kBase, slot);
    const std::vector<std::string> operands = {"#5",   "#H1F", "R03", "SP", "PC",   "100",   "$loop",
                                               "@R02", "@100", "+6",  "-3", "+R03", "-@R05", "&$loop"};
    DecodedInstruction decoded;
    const DecodeContext context = Context();
    // Only texts the verifier accepts are kept, checked with the same arguments BM_VerifyEveryForm
    // uses, so the timed loops run on accepted forms alone.
    auto keep = [&](const std::string& text) {
      if (VerifyInstruction(text, decoded, context, true, {})) Texts.push_back(text);
    };
    // With 14 operand texts, each table entry is tried in 1 + 14 + 14 * 14 = 211 ways: bare, with
    // one operand and with each ordered pair.
    for (const auto& entry : Table.Entries()) {
      keep(entry.Mnemonic);
      for (const auto& first : operands) {
        keep(entry.Mnemonic + " " + first);
        for (const auto& second : operands) keep(entry.Mnemonic + " " + first + ", " + second);
      }
    }
  }

  // The context points at Labels and CurrentInstBytes inside this object, so the object must stay
  // in place and outlive each context made from it.
  DecodeContext Context() {
    return DecodeContext{.OpcodeTable = Table,
                         .RegisterCount = kRegisterCount,
                         .Labels = &Labels,
                         .BaseAddress = kBase,
                         .CurrentInstBytes = &CurrentInstBytes};
  }

  OpcodeTableType Table;
  ProgramLabelTable Labels;
  int16_t CurrentInstBytes = 0;
  std::vector<std::string> Texts;
};

// Times Work over every item, counting one item per call.
template <class Item, class Work>
void OverEvery(benchmark::State& state, const std::vector<Item>& items, Work&& work) {
  // One iteration is a pass over the whole list, so time per iteration grows with the list; items
  // per second is the figure to compare between benchmarks.
  for (auto _ : state) {
    for (const Item& item : items) work(item);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}

void BM_DecodeEveryForm(benchmark::State& state) {
  InstructionForms forms;
  const DecodeContext context = forms.Context();
  // One result object serves all calls, so constructing it is not part of the timing.
  DecodedInstruction decoded;
  OverEvery(state, forms.Texts,
            [&](const std::string& text) { benchmark::DoNotOptimize(InstDecoder(text, decoded, context)); });
}
BENCHMARK(BM_DecodeEveryForm);

void BM_VerifyEveryForm(benchmark::State& state) {
  InstructionForms forms;
  const DecodeContext context = forms.Context();
  DecodedInstruction decoded;
  OverEvery(state, forms.Texts, [&](const std::string& text) {
    benchmark::DoNotOptimize(VerifyInstruction(text, decoded, context, true, {}));
  });
}
BENCHMARK(BM_VerifyEveryForm);

void BM_DecodeAndEncodeEveryForm(benchmark::State& state) {
  InstructionForms forms;
  const DecodeContext context = forms.Context();
  DecodedInstruction decoded;
  OverEvery(state, forms.Texts, [&](const std::string& text) {
    // The encoder takes its input from decoded, so this must run first; the time reported
    // therefore covers both steps.
    InstDecoder(text, decoded, context);
    benchmark::DoNotOptimize(EncodeInstruction(decoded, forms.Table));
  });
}
BENCHMARK(BM_DecodeAndEncodeEveryForm);

void BM_ReadBackEveryForm(benchmark::State& state) {
  InstructionForms forms;
  const DecodeContext context = forms.Context();
  DecodedInstruction decoded;
  std::vector<InstructionBytes> encoded;
  // Encoding is done ahead of the timed loop, leaving only the reading of the bytes to be
  // measured.
  for (const auto& text : forms.Texts) {
    InstDecoder(text, decoded, context);
    encoded.push_back(EncodeInstruction(decoded, forms.Table));
  }
  OverEvery(state, encoded, [&](const InstructionBytes& bytes) {
    benchmark::DoNotOptimize(ReadInstructionBytes(bytes.View(), forms.Table));
  });
}
BENCHMARK(BM_ReadBackEveryForm);

void BM_OpcodeLookup(benchmark::State& state) {
  InstructionForms forms;
  std::vector<std::string> mnemonics;
  for (const auto& entry : forms.Table.Entries()) mnemonics.push_back(entry.Mnemonic);
  // These two come on top of one mnemonic per table entry, so a pass makes two more lookups than
  // the table has entries.
  mnemonics.push_back("THR");
  mnemonics.push_back("MOVE");
  OverEvery(state, mnemonics,
            [&](const std::string& mnemonic) { benchmark::DoNotOptimize(forms.Table.OpcodeOf(mnemonic)); });
}
BENCHMARK(BM_OpcodeLookup);

}  // namespace
}  // namespace pentavore
