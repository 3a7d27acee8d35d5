// The input validator: colours and result of a pass, first error, and the marker pictures placed
// beside failed controls; the bases that every control validator shares.
#include "u_jxInputValidator.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "gui/Controls.h"
#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"
#include "u_jxInputValidatorControls.h"
#include "u_jxVclUtils.h"

// The adjacent literals join into one string, so a row can be split anywhere but no digit may be
// lost or added. CreateMarker passes the whole text to LoadBitmapFromHex for each new marker.
const char* const InputValidatorMarkerHex =
    "424DC60400000000000036040000280000000C0000000C000000010008000000000090000000C30E0000C30E00000001"
    "00000000000000000000000080000080000000808000800000008000800080800000C0C0C000C0DCC000F0CAA6000000"
    "0000330000006600000099000000CC000000FF00000000330000333300006633000099330000CC330000FF3300000066"
    "0000336600006666000099660000CC660000FF66000000990000339900006699000099990000CC990000FF99000000CC"
    "000033CC000066CC000099CC0000CCCC0000FFCC000000FF000033FF000066FF000099FF0000CCFF0000FFFF00000000"
    "3300330033006600330099003300CC003300FF00330000333300333333006633330099333300CC333300FF3333000066"
    "3300336633006666330099663300CC663300FF66330000993300339933006699330099993300CC993300FF99330000CC"
    "330033CC330066CC330099CC3300CCCC3300FFCC330000FF330033FF330066FF330099FF3300CCFF3300FFFF33000000"
    "6600330066006600660099006600CC006600FF00660000336600333366006633660099336600CC336600FF3366000066"
    "6600336666006666660099666600CC666600FF66660000996600339966006699660099996600CC996600FF99660000CC"
    "660033CC660066CC660099CC6600CCCC6600FFCC660000FF660033FF660066FF660099FF6600CCFF6600FFFF66000000"
    "9900330099006600990099009900CC009900FF00990000339900333399006633990099339900CC339900FF3399000066"
    "9900336699006666990099669900CC669900FF66990000999900339999006699990099999900CC999900FF99990000CC"
    "990033CC990066CC990099CC9900CCCC9900FFCC990000FF990033FF990066FF990099FF9900CCFF9900FFFF99000000"
    "CC003300CC006600CC009900CC00CC00CC00FF00CC000033CC003333CC006633CC009933CC00CC33CC00FF33CC000066"
    "CC003366CC006666CC009966CC00CC66CC00FF66CC000099CC003399CC006699CC009999CC00CC99CC00FF99CC0000CC"
    "CC0033CCCC0066CCCC0099CCCC00CCCCCC00FFCCCC0000FFCC0033FFCC0066FFCC0099FFCC00CCFFCC00FFFFCC000000"
    "FF003300FF006600FF009900FF00CC00FF00FF00FF000033FF003333FF006633FF009933FF00CC33FF00FF33FF000066"
    "FF003366FF006666FF009966FF00CC66FF00FF66FF000099FF003399FF006699FF009999FF00CC99FF00FF99FF0000CC"
    "FF0033CCFF0066CCFF0099CCFF00CCCCFF00FFCCFF0000FFFF0033FFFF0066FFFF0099FFFF00CCFFFF00FFFFFF000C0C"
    "0C001818180024242400303030003C3C3C004848480054545400606060006C6C6C007878780084848400909090009C9C"
    "9C00A8A8A800B4B4B400C0C0C000CCCCCC00D8D8D800E4E4E400F0F0F000F0FBFF00A4A0A000808080000000FF0000FF"
    "000000FFFF00FF000000FF00FF00FFFF0000FFFFFF00F6F6F6F6F9F9F9F9F6F6F6F6F6F6F9F9F9F9F9F9F9F9F6F6F6F9"
    "F9F9F9FFFFF9F9F9F9F6F6F9F9F9F9FFFFF9F9F9F9F6F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9"
    "F9F9F9FFFFF9F9F9F9F9F9F9F9F9F9FFFFF9F9F9F9F9F6F9F9F9F9FFFFF9F9F9F9F6F6F9F9F9F9FFFFF9F9F9F9F6F6F6"
    "F9F9F9F9F9F9F9F9F6F6F6F6F6F6F9F9F9F9F6F6F6F6";

namespace {

/// `_Value` rounded to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double _Value) {
  // Flooring rather than truncating keeps the fraction between 0 and 1 for negative values too:
  // 4.5 gives 4, 5.5 gives 6, and -1.5 has floor -2 with fraction 0.5, so it stays at the even -2.
  double floor = std::floor(_Value);
  double diff = _Value - floor;
  int result = static_cast<int>(floor);
  if (diff > 0.5 || (diff == 0.5 && result % 2 != 0))
    ++result;
  return result;
}

/// Text the user has to read: WCAG 2's minimum contrast for normal text.
constexpr double ReadableContrast = 4.5;

/// The linear light of one sRGB channel (0 to 1).
double LinearChannel(double _Channel) {
  // The sRGB curve has a straight piece near black and a power curve above it; the channel must
  // already be scaled to 0 to 1, which is what QColor's redF and its siblings return.
  return _Channel <= 0.04045 ? _Channel / 12.92 : std::pow((_Channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& _Color) {
  const QColor rgb = _Color.toRgb();
  // The weights add up to 1, so black yields 0 and white 1, the range ContrastRatio relies on.
  return 0.2126 * LinearChannel(rgb.redF()) + 0.7152 * LinearChannel(rgb.greenF()) +
         0.0722 * LinearChannel(rgb.blueF());
}

/// `_Text` where it reads on `_Background`, else black or white, whichever contrasts more.
QColor ReadableOn(const QColor& _Text, const QColor& _Background) {
  if (ContrastRatio(_Text, _Background) >= ReadableContrast)
    return _Text;
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  // The two ratios multiply to 21 (1.05 / 0.05), so the larger is at least about 4.58 and the
  // fallback reaches ReadableContrast on every opaque background. A tie goes to black.
  return ContrastRatio(black, _Background) >= ContrastRatio(white, _Background) ? black : white;
}

/// Gives `_Control`'s text the colours that read on `_Background`. A system colour comes with the
/// palette's own text (the palette pairs them, and a valid control looks as before); so does the
/// disabled state, whose text is meant to recede.
void SetReadableTextColor(QWidget* _Control, gui::TColor _Background) {
  // The text colours start from the application's palette, not the control's current one;
  // otherwise a black or white chosen for an earlier error colour would be taken as the normal
  // text colour on the next check.
  const QPalette base = QApplication::palette(_Control);
  const QColor background = gui::ColorToQColor(_Background, &base);
  // Working on a copy of the control's own palette leaves the roles not set below as they are.
  QPalette palette = _Control->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
      const QColor text = base.color(group, role);
      // Paired entries are written as well, not skipped, because that is what undoes a replacement
      // colour once the control returns to a system colour.
      const bool paired = gui::IsSystemColor(_Background) || group == QPalette::Disabled;
      palette.setColor(group, role, paired ? text : ReadableOn(text, background));
    }
  _Control->setPalette(palette);
}

/// Destroys `_Widget` at once, which also takes it out of its parent's children. Not deleteLater:
/// the widget would live on as a child of the form until the event loop next ran.
void DestroyNow(QWidget* _Widget) { std::unique_ptr<QWidget>(_Widget).reset(); }

} // namespace

double ContrastRatio(const QColor& _First, const QColor& _Second) {
  const double first = RelativeLuminance(_First);
  const double second = RelativeLuminance(_Second);
  // Ordering by max and min makes the result independent of argument order and never below 1. The
  // 0.05 also keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The validator has to be owned by a shared_ptr, since the Check methods call shared_from_this,
// which throws std::bad_weak_ptr on an object without such an owner.
std::shared_ptr<IjxInputValidator> CreateInputValidator(gui::TColor _OkColor, gui::TColor _ErrColor) {
  return std::make_shared<TInputValidator>(_OkColor, _ErrColor);
}

// --- TInputValidator

TInputValidator::TInputValidator(gui::TColor _OkColor, gui::TColor _ErrColor)
    : FOkColor(_OkColor), FErrColor(_ErrColor) {}

// The marker list frees its links; the pictures stay with their form.
TInputValidator::~TInputValidator() = default;

// Resets the pass only; the checked controls keep their colours until their next check. Hidden
// markers stay in the list so that SetMarker can reuse them.
void TInputValidator::Clear() {
  FAllValid = true;
  FFirstError.clear();
  for (int32_t i = 0; i < FMarkers.Count(); ++i)
    FMarkers.Items(i)->Shape->setVisible(false);
}

std::shared_ptr<IjxEditValidator> TInputValidator::CheckEdit(QWidget* _Edit) {
  return std::make_shared<TEditValidator>(_Edit, shared_from_this());
}

std::shared_ptr<IjxComboboxValidator> TInputValidator::CheckCombobox(QWidget* _Combobox) {
  return std::make_shared<TComboboxValidator>(_Combobox, shared_from_this());
}

std::shared_ptr<IjxCheckboxValidator> TInputValidator::CheckCheckbox(QWidget* _Checkbox) {
  return std::make_shared<TCheckboxValidator>(_Checkbox, shared_from_this());
}

// A failure sticks: a later passing check returns the OK colour but does not make the pass valid
// again. Only Clear does that.
gui::TColor TInputValidator::RecordResult(bool _IsValid) {
  if (!_IsValid)
    FAllValid = false;
  return GetColor(_IsValid);
}

// Paints nothing; the caller fetches the colour through GetColor, as SetValidMsg does.
bool TInputValidator::RecordResultMsg(bool _IsValid, const std::string& _Msg) {
  if (!_IsValid) {
    FAllValid = false;
    AddError(_Msg);
  }
  return _IsValid;
}

// The two results are independent: a failure recorded by RecordResult alone leaves the message
// empty, so a caller must go by the returned flag and not by the text.
bool TInputValidator::GetResult(std::string& _FirstError) {
  _FirstError = FFirstError;
  return FAllValid;
}

// The empty string stands for "no error yet", so a failure with an empty message leaves the place
// free for the next one.
void TInputValidator::AddError(const std::string& _Msg) {
  if (FFirstError.empty())
    FFirstError = _Msg;
}

// Does not fail the pass itself; SetValidMarker records the outcome first. The message is kept
// before the marker test, so it is available even with markers off.
void TInputValidator::SetMarker(QWidget* _Control, const std::string& _Msg) {
  AddError(_Msg);
  if (!FShowMarkers || !_Control || !_Control->parentWidget())
    return;
  TControlShapeLink* link = nullptr;
  QWidget* marker = nullptr;
  // The object name is the only key, so the controls checked by one validator need distinct names
  // to get a marker each.
  if (FMarkers.TryGetItem(gui::StdStr(_Control->objectName()), link)) {
    marker = link->Shape;
  } else {
    marker = CreateMarker(_Control);
    // Until the list has taken the link, the unique_ptr frees it should Add throw.
    auto newLink = std::make_unique<TControlShapeLink>(gui::StdStr(_Control->objectName()), marker);
    FMarkers.Add(newLink.get());
    newLink.release(); // the list owns it now
  }
  gui::SetControlHint(marker, _Msg);
  // An empty message is how a passing check takes down the marker of an earlier failure.
  marker->setVisible(!_Msg.empty());
}

QWidget* TInputValidator::CreateMarker(QWidget* _Control) {
  // Owned by the control's parent, as the control is, so the form frees it.
  auto* image = new gui::TImage(_Control->parentWidget());
  image->SetName("");
  // Stays hidden while it is being built; SetMarker decides on visibility after setting the hint.
  image->SetVisible(false);
  LoadBitmapFromHex(image->Picture()->Bitmap(), InputValidatorMarkerHex, false);
  image->SetTransparent(true);
  image->SetAutoSize(true);
  // The image's height is read here, so the picture and auto-size have to be set beforehand. For a
  // control at y 10 with height 21 and a 12 high marker, the offset 10.5 - 6 = 4.5 rounds to 4 and
  // top is 14. The position is worked out once, when the marker is made.
  const int top = _Control->y() + RoundHalfEven(_Control->height() / 2.0 - image->height() / 2.0);
  image->move(_Control->x() + _Control->width(), top);
  image->SetShowHint(true);
  return image;
}

void TInputValidator::SetShowMarkers(bool _Value) {
  FShowMarkers = _Value;
  if (_Value)
    return;
  // The pictures go first because the links hold the pointers to them; clearing the list frees
  // only the links.
  for (int32_t i = 0; i < FMarkers.Count(); ++i)
    DestroyNow(FMarkers.Items(i)->Shape);
  FMarkers.Clear();
}

// --- TControlValidator

TControlValidator::TControlValidator(QWidget* _Control, std::shared_ptr<IjxInputValidator> _Validator)
    : FControl(_Control), FValidator(std::move(_Validator)) {}

// The background is set first, so that the palette copied for the text colours is the one
// SetControlColor left behind. SetValid and SetValidMsg both paint through this virtual method, so
// an override affects them too.
void TControlValidator::SetColor(gui::TColor _Color) {
  gui::SetControlColor(FControl, _Color);
  SetReadableTextColor(FControl, _Color);
}

bool TControlValidator::SetValid(bool _IsValid) {
  SetColor(FValidator->RecordResult(_IsValid));
  return _IsValid;
}

bool TControlValidator::SetResult(bool _IsValid) { return SetValid(_IsValid); }

void TControlValidator::FocusControl() { TryFocusControl(FControl); }

bool TControlValidator::SetValidMarker(bool _IsValid, const std::string& _Msg) {
  SetValid(_IsValid);
  // A passing check sends the empty text whatever `_Msg` holds, which hides the marker and leaves
  // the first error alone.
  FValidator->SetMarker(FControl, _IsValid ? std::string() : _Msg);
  return _IsValid;
}

// --- TTextControlValidator

TTextControlValidator::TTextControlValidator(QWidget* _Control, std::shared_ptr<IjxInputValidator> _Validator,
                                             std::shared_ptr<IjxControlTextSource> _TextSource)
    : TControlValidator(_Control, std::move(_Validator)), FTextSource(std::move(_TextSource)) {}

void TTextControlValidator::GetText(std::string& _Text) {
  // A text source wins over the control, whatever its type. A null control fails all the casts and
  // ends in the empty text.
  if (FTextSource) {
    FTextSource->GetText(_Text);
  } else if (auto* edit = dynamic_cast<gui::TEdit*>(FControl)) {
    _Text = edit->Text();
  } else if (auto* memo = dynamic_cast<gui::TMemo*>(FControl)) {
    _Text = memo->Text();
  } else if (auto* combobox = dynamic_cast<gui::TComboBox*>(FControl)) {
    _Text = combobox->Text();
  } else {
    // Clearing matters because the caller's string may still hold an older text.
    _Text.clear();
  }
}

std::string TTextControlValidator::Text() {
  std::string text;
  // GetText is virtual, so an override also determines what this returns.
  GetText(text);
  return text;
}

bool TTextControlValidator::SetValidMsg(bool _IsValid, const std::string& _Msg) {
  const bool result = FValidator->RecordResultMsg(_IsValid, _Msg);
  // GetColor is used here because RecordResultMsg has already recorded the outcome, and looking up
  // the colour must not record it again.
  SetColor(FValidator->GetColor(result));
  return result;
}
