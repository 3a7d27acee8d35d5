// The indexing thread: runs the scan of one text file's line index on a thread of its own, so
// that the window stays responsive and shows lines while the index grows.
#pragma once

#include "index/u_TextFileIndexer.h"
#include "u_jxNamedThread.h"

/// Create with rtl::MakeThread<TIndexerThread>(indexer): it starts at once, named
/// "TIndexerThread". Releasing the rtl::TThreadPtr waits until the scan has ended; only the
/// indexer's RequestAbort makes a running scan end early. Free the thread before the indexer.
class TIndexerThread : public TNamedThread {
public:
  /// `_Indexer` is not owned and must outlive the thread; its Stopped is false from here on.
  explicit TIndexerThread(TTextFileIndexer& _Indexer);

protected:
  /// Announces the name, then runs the indexer's scan. An aborted scan ends the thread normally;
  /// any other error ends it too and is kept in FatalException; the indexer's Done stays false.
  void Execute() override;

private:
  TTextFileIndexer& FIndexer;
};
