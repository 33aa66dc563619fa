/*
 * Emit fills equal rows up to element X-1 of A, then appends Count rows; Cur_ carries the last
 * kind and indices from row to row, and values come from the arrays SetBytes or SetInts set last.
 */
#include "engines/compare/DiffRecords.h"

void EditEmitter::Clear() {
  // A large result gives its memory back; a small one keeps it for the next
  // run (marking runs one small diff after another).
  if (Records.capacity() > kKeptRecords)
    std::vector<EditRecord>().swap(Records);
  else
    Records.clear();
  Counters = {};
  // Indices restart at -1, so the first row takes element 0.
  Cur_ = EditRecord{};
  RunStart_ = 0;
  A8_ = B8_ = nullptr;
  A32_ = B32_ = nullptr;
}

void EditEmitter::SetBytes(const uint8_t* a, const uint8_t* b) {
  A8_ = a;
  B8_ = b;
  A32_ = B32_ = nullptr;
}

void EditEmitter::SetInts(const uint32_t* a, const uint32_t* b) {
  A32_ = a;
  B32_ = b;
  A8_ = B8_ = nullptr;
}

void EditEmitter::AppendEqual() {
  Cur_.Kind = ekEqual;
  ++Cur_.IndexA;
  ++Cur_.IndexB;
  Cur_.ValueA = ValA(Cur_.IndexA);
  Cur_.ValueB = ValB(Cur_.IndexB);
  Records.push_back(Cur_);
  ++Counters.Equal;
}

// Each equal row advances both indices; X=5 with IndexA=2 appends rows for A3 and A4.
void EditEmitter::CatchUp(int32_t X) {
  while (X - 1 > Cur_.IndexA) AppendEqual();
}

void EditEmitter::AddOne() {
  // Two deletions then two additions give two modified rows: each addition pairs with the record
  // at RunStart_, and Cur_ turns modified only after the last, so a third addition starts a new
  // run.
  if (Cur_.Kind == ekDeleted) {
    EditRecord& r = Records[RunStart_];
    r.Kind = ekModified;
    --Counters.Deleted;
    ++Counters.Modified;
    ++Cur_.IndexB;
    r.IndexB = Cur_.IndexB;
    r.ValueB = ValB(Cur_.IndexB);
    if (RunStart_ + 1 == Records.size())
      Cur_.Kind = ekModified;
    else
      ++RunStart_;
    return;
  }
  // A new run records where its first row will go.
  if (Cur_.Kind != ekAdded) RunStart_ = Records.size();
  Cur_.Kind = ekAdded;
  Cur_.ValueA = 0;
  ++Cur_.IndexB;
  Cur_.ValueB = ValB(Cur_.IndexB);
  Records.push_back(Cur_);
  ++Counters.Added;
}

void EditEmitter::DeleteOne() {
  // The mirror of AddOne: a deletion pairs with the oldest unpaired addition.
  if (Cur_.Kind == ekAdded) {
    EditRecord& r = Records[RunStart_];
    r.Kind = ekModified;
    --Counters.Added;
    ++Counters.Modified;
    ++Cur_.IndexA;
    r.IndexA = Cur_.IndexA;
    r.ValueA = ValA(Cur_.IndexA);
    if (RunStart_ + 1 == Records.size())
      Cur_.Kind = ekModified;
    else
      ++RunStart_;
    return;
  }
  if (Cur_.Kind != ekDeleted) RunStart_ = Records.size();
  Cur_.Kind = ekDeleted;
  Cur_.ValueB = 0;
  ++Cur_.IndexA;
  Cur_.ValueA = ValA(Cur_.IndexA);
  Records.push_back(Cur_);
  ++Counters.Deleted;
}

void EditEmitter::Emit(int32_t X, int32_t Count, EditKind Kind) {
  CatchUp(X);
  for (int32_t i = 0; i < Count; ++i) {
    switch (Kind) {
      case ekAdded:
        AddOne();
        break;
      case ekDeleted:
        DeleteOne();
        break;
      case ekEqual:
        AppendEqual();
        break;
      case ekModified:
        break;  // never emitted directly
    }
  }
}
