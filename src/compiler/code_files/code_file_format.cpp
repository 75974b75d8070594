/*
 * Writes a compiled program to bytes and reads it back in the same fixed field order, so a change
 * to one side needs its match on the other. Vectors, literals and guards each follow their own
 * count, and their records open with a tag byte. While reading, a broken limit or an early end is
 * thrown and becomes an empty result, but the error for a bad interrupt number goes through to the
 * caller.
 */
#include "compiler/code_files/code_file_format.h"

#include "compiler/code_files/binary_stream.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr uint8_t kLibraryFlag = 255;
constexpr uint8_t kVectorTag = 2;
constexpr uint8_t kLiteralTag = 1;
constexpr uint8_t kGuardTag = 3;
constexpr uint8_t kExportTag = 4;

bool IsCodeAddress(int16_t Address) { return Address >= 0 && Address <= kMaxCodeFileBytes; }
bool IsDataAddress(int16_t Address) { return Address >= 0 && Address < kDataMemoryLimit; }

// A file that breaks a limit is refused as a whole.
struct NotLegal {};

void Require(bool Condition) {
  if (!Condition) throw NotLegal{};
}

// A count of records that each take at least one byte cannot exceed the bytes left.
size_t CountOf(LittleEndianReader& In, size_t Limit) {
  // Read before the checks, so Left() no longer includes the count's own two bytes: with 10 bytes
  // left before it, at most 8 records are accepted.
  const int16_t count = In.Int16();
  Require(count >= 0 && static_cast<size_t>(count) <= Limit && static_cast<size_t>(count) <= In.Left());
  return static_cast<size_t>(count);
}

}  // namespace

std::vector<uint8_t> WriteCodeFile(const CodeFile& File) {
  LittleEndianWriter out;
  out.Int16(kCodeFileMagic);
  out.Int16(static_cast<int16_t>(File.ProgramName.size()));
  out.Text(File.ProgramName);
  out.Byte(File.IsLibrary ? kLibraryFlag : 0);
  out.Int16(File.NextDataAddress);
  out.Int16(File.StartAddress);
  out.Byte(0);
  out.Int16(static_cast<int16_t>(File.Code.size()));
  out.Bytes(File.Code);
  out.Int32(File.CRC);

  // Unset vectors get no record, so they must be left out of the count that goes first. With
  // addresses {-1, 40, -1, -1, -1, 96} it is 2, and the records carry the interrupt numbers 2 and
  // 6.
  int16_t vectors = 0;
  for (const int16_t address : File.Vectors) vectors = static_cast<int16_t>(vectors + (address != -1));
  out.Int16(vectors);
  for (size_t n = 0; n < File.Vectors.size(); ++n) {
    if (File.Vectors[n] == -1) continue;
    out.Byte(kVectorTag);
    out.Byte(static_cast<uint8_t>(n + 1));
    out.Int16(File.Vectors[n]);
  }

  out.Int16(static_cast<int16_t>(File.Literals.size()));
  for (const StringLiteral& literal : File.Literals) {
    out.Byte(kLiteralTag);
    out.Int16(literal.Length);
    out.Int16(literal.Address);
    // Exactly Length bytes: the text, cut or filled with zeros.
    std::string text = literal.Text;
    text.resize(static_cast<size_t>(std::max<int16_t>(literal.Length, 0)), '\0');
    out.Text(text);
  }

  out.Int16(static_cast<int16_t>(File.Guards.size()));
  for (const GuardBlock& guard : File.Guards) {
    out.Byte(kGuardTag);
    out.Int16(guard.StartAddress);
    out.Int16(guard.HandlerAddress);
  }

  if (File.IsLibrary) {
    out.Int16(static_cast<int16_t>(File.Exports.size()));
    for (const CodeFileExport& routine : File.Exports) {
      out.Byte(kExportTag);
      out.Byte(routine.IsExported ? 0xFF : 0);
      out.Text(routine.Name);
      out.Byte(0);
      out.Int16(routine.StartAddress);
    }
  }
  return out.Written();
}

std::optional<CodeFile> ReadCodeFile(std::span<const uint8_t> Bytes) {
  LittleEndianReader in(Bytes);
  CodeFile file;
  try {
    Require(in.Int16() == kCodeFileMagic);
    const int16_t nameLength = in.Int16();
    Require(nameLength >= 0);
    // Zero bytes are dropped from the name, but all nameLength bytes are consumed, which keeps the
    // fields after it in place.
    for (const char c : in.Text(static_cast<size_t>(nameLength)))
      if (c != '\0') file.ProgramName += c;
    file.IsLibrary = in.Byte() != 0;
    file.NextDataAddress = in.Int16();
    // The next free address may equal the limit, since data can fill memory up to its last
    // address, 2559. A literal's own address may not.
    Require(file.NextDataAddress >= 0 && file.NextDataAddress <= kDataMemoryLimit);
    file.StartAddress = in.Int16();
    Require(IsCodeAddress(file.StartAddress));
    Require(in.Byte() == 0);
    const int16_t codeSize = in.Int16();
    Require(codeSize >= 0 && codeSize <= kMaxCodeFileBytes);
    const std::span<const uint8_t> code = in.Bytes(static_cast<size_t>(codeSize));
    file.Code.assign(code.begin(), code.end());
    file.CRC = in.Int32();

    const size_t vectors = CountOf(in, kCompiledVectorCount);
    for (size_t i = 0; i < vectors; ++i) {
      if (in.Byte() != kVectorTag) continue;
      const uint8_t number = in.Byte();
      const int16_t address = in.Int16();
      // The number becomes an index below, so it must be 1 to 6 first. Of two records for one
      // interrupt, the later address stays.
      if (number < 1 || number > kCompiledVectorCount)
        throw SimError(kBadInterruptNumberError, "Bad interrupt number " + std::to_string(number) + " in code file");
      Require(IsCodeAddress(address));
      file.Vectors[number - 1U] = address;
    }

    const size_t literals = CountOf(in, in.Left());
    // All entries exist from the start. A record with another tag uses up one byte and leaves an
    // empty literal in its place, so the later ones keep their index.
    file.Literals.resize(literals);
    for (StringLiteral& literal : file.Literals) {
      if (in.Byte() != kLiteralTag) continue;
      literal.Length = in.Int16();
      Require(literal.Length >= 0);
      literal.Address = in.Int16();
      Require(IsDataAddress(literal.Address));
      literal.Text = in.Text(static_cast<size_t>(literal.Length));
    }

    const size_t guards = CountOf(in, in.Left());
    file.Guards.resize(guards);
    for (GuardBlock& guard : file.Guards) {
      if (in.Byte() != kGuardTag) continue;
      guard.StartAddress = in.Int16();
      guard.HandlerAddress = in.Int16();
      Require(IsCodeAddress(guard.StartAddress) && IsCodeAddress(guard.HandlerAddress));
    }
  } catch (const LittleEndianReader::Ended&) {
    return std::nullopt;
  } catch (const NotLegal&) {
    return std::nullopt;
  }
  // Bytes after the guards are not looked at, which lets a library's exports follow them.
  return file;
}

}  // namespace pentavore
