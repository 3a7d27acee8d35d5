// Random regular expressions and lines for the checks of the regex prefilter against the library
// itself: alternations, groups of several kinds, classes, anchors and quantifiers over a few
// letters, and lines of the same letters, so that many expressions match some lines.
#pragma once

#include <random>
#include <string>
#include <string_view>

namespace vandrel_test {

class TRandomExpression {
public:
  explicit TRandomExpression(std::mt19937& _Random) : FRandom(_Random) {}

  /// One expression: branches of up to four atoms, groups nested up to three deep.
  std::string Make() { return Alternation(0); }

  /// A line of up to 23 characters of those the expressions name, cases and bars among them.
  std::string Line() {
    static constexpr std::string_view Letters = "abcABkK .1|";
    std::string line;
    for (int n = Pick(24); n > 0; --n)
      line += Letters[static_cast<size_t>(Pick(static_cast<int>(Letters.size())))];
    return line;
  }

private:
  int Pick(int _Count) { return static_cast<int>(FRandom() % static_cast<unsigned>(_Count)); }

  std::string Alternation(int _Depth) {
    std::string expression = Branch(_Depth);
    for (int n = Pick(3); n > 0 && Pick(2) == 0; --n)
      expression.append("|").append(Branch(_Depth));
    return expression;
  }

  std::string Branch(int _Depth) {
    std::string branch;
    for (int n = 1 + Pick(4); n > 0; --n)
      branch.append(Atom(_Depth)).append(Quantifier());
    return branch;
  }

  std::string Atom(int _Depth) {
    static const char* const Others[] = {"[ab]", "[^a]", ".", "\\d", "\\w", "\\b", "^", "$", " ", "\\.", "[|]"};
    const int kind = Pick(20);
    if (kind < 12 || _Depth >= 3)
      return std::string(1, "abcAkB"[Pick(6)]);
    if (kind < 15)
      return Others[Pick(11)];
    static const char* const Openings[] = {"(?:", "(", "(?>", "(?|"};
    const int opening = Pick(5);
    std::string group = opening == 4 ? "(?<g" : Openings[opening];
    if (opening == 4)
      group.append(std::to_string(FGroups++)).append(">");
    return group.append(Alternation(_Depth + 1)).append(")");
  }

  std::string Quantifier() {
    static const char* const Quantifiers[] = {"?", "*", "+", "{2}", "{0,2}", "{1,3}", "+?", "?+"};
    return Pick(4) == 0 ? Quantifiers[Pick(8)] : "";
  }

  std::mt19937& FRandom;
  int FGroups = 0;
};

} // namespace vandrel_test
