// Following the end of a growing file: whether a view keeps the last line current and in view as
// lines arrive. The user ends it by choosing another line or scrolling the last one out of view;
// what the view does itself to show the last line ends nothing.
#pragma once

#include <cstdint>

class TFollow {
public:
  bool On() const { return FOn; }
  void Set(bool _On) { FOn = _On; }

  /// While it lives, the view moves to the last line on its own: what it reports meanwhile ends
  /// no following.
  class TOwnMove {
  public:
    explicit TOwnMove(TFollow& _Follow) : FFollow(_Follow) { FFollow.FMoving = true; }
    ~TOwnMove() { FFollow.FMoving = false; }
    TOwnMove(const TOwnMove&) = delete;
    TOwnMove& operator=(const TOwnMove&) = delete;

  private:
    TFollow& FFollow;
  };

  /// The current row became `_Row`, `_Last` being the last row: following ends unless it is the
  /// last. True when it ended here.
  bool RowChosen(int32_t _Row, int32_t _Last) { return EndIf(_Row != _Last); }
  /// The view shows `_Shown` rows from `_Top`: following ends once the last row `_Last` is out of
  /// view below them. True when it ended here.
  bool Scrolled(int32_t _Top, int32_t _Shown, int32_t _Last) { return EndIf(int64_t(_Top) + _Shown <= _Last); }

private:
  bool EndIf(bool _Away) {
    if (!FOn || FMoving || !_Away)
      return false;
    FOn = false;
    return true;
  }

  bool FOn = false;
  bool FMoving = false;
};
