// A tab's filtered view: a grid of only the lines a filter shows (any include pattern matches,
// no exclude pattern does), under the file's own line numbers, filled by the filter's search as
// it runs and extended as the file grows. The tab shows it in the main grid's place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "c_jxVirtualStringGrid.h"

class TDocumentView;
class TLineFilter;
class TOpenedText;

/// What the user asked the filter for: patterns one a line, read as the find bar reads its own.
struct TFilterRequest {
  std::vector<std::string> Includes;
  std::vector<std::string> Excludes;
  bool Regex = false;
  bool MatchCase = false;
  bool operator==(const TFilterRequest&) const = default;
};

class TFilteredView {
public:
  /// Takes over the grid's row heads, cells, Enter and double click. `_Text` gives the document
  /// shown now, null for none; its lines and numbers are painted as `_View` paints them.
  TFilteredView(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text, TDocumentView& _View);
  ~TFilteredView();
  TFilteredView(const TFilteredView&) = delete;
  TFilteredView& operator=(const TFilteredView&) = delete;

  /// Enter or a double click on a row: the 0-based line it shows.
  std::function<void(int32_t _Line)> OnChoose;

  /// Filters the document shown by `_Request` from its first line. Raises rtl::Exception naming a
  /// pattern that cannot be searched for (and filters nothing then).
  void Start(const TFilterRequest& _Request);
  /// Starts again with the request before, for a file opened anew or in another encoding.
  void Restart();
  /// Ends the search and lists no lines (before the document goes); the request stays.
  void Stop();
  /// Forgets the request too.
  void Clear();
  bool HasRequest() const { return FHasRequest; }
  const TFilterRequest& Request() const { return FRequest; }
  /// For the tab's ticks: the rows follow the lines found; a search that ended on a file that
  /// has grown since goes on from its last line.
  void Tick();
  /// The filter's search is still running (lines may still come before those listed last).
  bool Searching() const;
  /// The line of row `_Row`; -1 for none.
  int32_t LineOfRow(int _Row) const;
  /// The row of the first line shown at or after `_Line` (the last row when none is).
  int RowOfLine(int32_t _Line) const;
  /// "Filtered: <n> lines", with the search's progress while it runs; "" without a filter.
  std::string StatusNote() const;

private:
  TjxVirtualStringGrid* FGrid;
  std::function<TOpenedText*()> FText;
  TDocumentView& FView;
  TFilterRequest FRequest;
  bool FHasRequest = false;
  std::unique_ptr<TLineFilter> FFilter;
  // The end of the text the filter's search was started on: a longer one is searched on.
  int64_t FSearchedTo = 0;
};
