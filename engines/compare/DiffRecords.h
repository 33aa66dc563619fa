// The edit records both diff engines deliver, and the emitter that makes them:
// one record per aligned row, a run of deletions next to a run of additions
// paired into modified rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum EditKind : uint8_t { ekEqual = 0, ekAdded = 1, ekDeleted = 2, ekModified = 3 };

struct EditRecord {
  EditKind Kind = ekEqual;
  int32_t IndexA = -1;  // for an added row: the last A element before it (-1 when none)
  int32_t IndexB = -1;  // for a deleted row: the last B element before it (-1 when none)
  uint32_t ValueA = 0;  // the elements themselves; 0 for a missing one
  uint32_t ValueB = 0;
  // Byte mode keeps the bytes in the low 8 bits of the values.
  uint8_t ByteA() const { return static_cast<uint8_t>(ValueA); }
  uint8_t ByteB() const { return static_cast<uint8_t>(ValueB); }
  bool operator==(const EditRecord&) const = default;
};

struct DiffCounters {
  int32_t Equal = 0;
  int32_t Added = 0;
  int32_t Deleted = 0;
  int32_t Modified = 0;
  bool operator==(const DiffCounters&) const = default;
};

// Appends the records of one run in row order. Pairing finds the first
// unpaired record of the trailing run through a cursor, so a long run costs
// linear time.
class EditEmitter {
 public:
  void Clear();
  void SetBytes(const uint8_t* a, const uint8_t* b);
  void SetInts(const uint32_t* a, const uint32_t* b);
  void Reserve(size_t n) { Records.reserve(n); }

  // Catch up with equal rows until element X-1 of A, then Count rows of Kind.
  void Emit(int32_t X, int32_t Count, EditKind Kind);
  void CatchUp(int32_t X);
  int32_t IndexA() const { return Cur_.IndexA; }
  int32_t IndexB() const { return Cur_.IndexB; }

  std::vector<EditRecord> Records;
  static constexpr size_t kKeptRecords = 4096;  // what Clear keeps of the memory
  DiffCounters Counters;

 private:
  uint32_t ValA(int32_t i) const { return A8_ ? A8_[i] : A32_[i]; }
  uint32_t ValB(int32_t i) const { return B8_ ? B8_[i] : B32_[i]; }
  void AppendEqual();
  void AddOne();
  void DeleteOne();

  EditRecord Cur_;
  size_t RunStart_ = 0;  // first unpaired record of the trailing added or deleted run
  const uint8_t* A8_ = nullptr;
  const uint8_t* B8_ = nullptr;
  const uint32_t* A32_ = nullptr;
  const uint32_t* B32_ = nullptr;
};
