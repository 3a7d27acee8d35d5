// The indexing thread: runs the scan of one text file's line index on a thread of its own, so
// that the window stays responsive and shows lines while the index grows.
#include "index/u_IndexerThread.h"

#include "rtl/Exceptions.h"

TIndexerThread::TIndexerThread(TTextFileIndexer& _Indexer) : TNamedThread(false, ""), FIndexer(_Indexer) {
  // A search waiting for lines goes on waiting from now, not only once the thread runs.
  FIndexer.ScanComing();
}

void TIndexerThread::Execute() {
  TNamedThread::Execute();
  try {
    FIndexer.Execute();
  } catch (const rtl::EAbort&) {
    // The way a scan ends when it was asked to stop; nobody is told.
  }
}
