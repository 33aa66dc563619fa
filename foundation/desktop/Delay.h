// Waiting while the program stays responsive. Delay waits for a number of
// milliseconds; on the GUI thread it keeps processing events meanwhile, so
// windows repaint and buttons answer. AbortDelay ends every running Delay.
#pragma once

// Waits up to `milliseconds`; 0 or less returns at once. On the GUI thread
// (a QCoreApplication exists and this is its thread) events are processed
// while waiting; on any other thread the wait simply blocks. Each call has its
// own state, so Delays may nest or run on several threads at once.
void Delay(int milliseconds);

// Ends every Delay that is running now, on every thread; callable from any
// thread. A Delay that starts afterwards is not affected.
void AbortDelay();

// True on the thread of the QCoreApplication (false when there is none):
// there a wait must keep processing events.
bool OnGuiThread();

// True while at least one Delay waits.
bool DelayRunning();
