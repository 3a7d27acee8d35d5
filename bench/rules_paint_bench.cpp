// What the colour rules cost a paint: 60 shown lines matched against 20 user rules (literals and
// expressions, with and without case) and the log levels' rules, the median screen of many. Two
// screens: log lines of ordinary length, and lines of 8 KiB that no rule matches, where every
// rule reads every byte. A literal, and an expression with strings one of which every match holds
// ("(?:disk|volume) full" needs " full"), reads such a screen in about 50 us, an alternation
// ("shutdown|restart") one pass for each branch's string; an expression without such strings
// would be tried at every byte, about 1 ms. The last lines of the output give each rule's share.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchColourRules.h"
#include "document/u_ColourRules.h"

namespace {

constexpr int LinesPerScreen = 60;
constexpr int Screens = 400;
constexpr size_t LongLineBytes = 8 << 10;

std::vector<std::string> LogScreen(std::mt19937& _Random) {
  const char* const levels[] = {"INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR", "TRACE", "INFO"};
  const char* const words[] = {"request", "worker", "processed", "queue", "db", "in", "ms", "item", "the", "for"};
  std::vector<std::string> lines;
  for (int i = 0; i < LinesPerScreen; ++i) {
    std::string line = "2024-03-01 12:00:" + std::to_string(10 + i) + ".123 " + levels[_Random() % 8] + " [svc] ";
    const size_t length = 60 + _Random() % 240;
    while (line.size() < length)
      line += std::string(words[_Random() % 10]) + ' ';
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> LongScreen(std::mt19937& _Random) {
  std::vector<std::string> lines;
  for (int i = 0; i < LinesPerScreen; ++i) {
    std::string line;
    while (line.size() < LongLineBytes)
      line += static_cast<char>('a' + _Random() % 26);
    lines.push_back(line);
  }
  return lines;
}

double MedianScreenMicroseconds(const TColourRules& _Rules, const std::vector<std::vector<std::string>>& _Screens,
                                int& _Coloured) {
  std::vector<double> times;
  _Coloured = 0;
  for (const std::vector<std::string>& screen : _Screens) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& line : screen)
      _Coloured += _Rules.Match(line) != nullptr ? 1 : 0;
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

} // namespace

int main() {
  std::mt19937 random(42);
  std::vector<std::vector<std::string>> logScreens, longScreens;
  for (int i = 0; i < 16; ++i) {
    logScreens.push_back(LogScreen(random));
    longScreens.push_back(LongScreen(random));
  }
  const TColourRules user(BenchUserRules());
  const TRgb white{255, 255, 255}, black{0, 0, 0};
  const TColourRules withLevels = ShownColourRules(user, true, white, black);
  const TColourRules levelsOnly = ShownColourRules(TColourRules(), true, white, black);
  std::vector<TColourRule> withStrings = BenchUserRules();
  std::erase_if(withStrings,
                [](const TColourRule& _Rule) { return _Rule.Pattern.Pattern.find('|') != std::string::npos; });
  const TColourRules withoutAlternations = ShownColourRules(TColourRules(withStrings), true, white, black);
  struct TCase {
    const char* Name;
    const TColourRules& Rules;
    const std::vector<std::vector<std::string>>& Lines;
  } cases[] = {
      {"levels only, log lines", levelsOnly, logScreens},
      {"20 rules + levels, log lines", withLevels, logScreens},
      {"levels only, 8 KiB lines", levelsOnly, longScreens},
      {"20 rules + levels, 8 KiB lines", withLevels, longScreens},
      {"18 rules (no |) + levels, 8 KiB", withoutAlternations, longScreens},
  };
  std::printf("%d lines a screen, median of %d screens (budget 2000 us)\n", LinesPerScreen, Screens);
  for (const TCase& c : cases) {
    std::vector<std::vector<std::string>> screens;
    for (int i = 0; i < Screens; ++i)
      screens.push_back(c.Lines[static_cast<size_t>(i) % c.Lines.size()]);
    int coloured = 0;
    const double us = MedianScreenMicroseconds(c.Rules, screens, coloured);
    std::printf("  %-32s %8.1f us a screen (%d of %d lines coloured)\n", c.Name, us, coloured,
                Screens * LinesPerScreen);
  }
  // Each rule alone on the long lines: which of them the time goes to.
  std::vector<TColourRule> all = withLevels.Rules();
  for (TColourRule& rule : all) {
    rule.Enabled = true;
    std::vector<std::vector<std::string>> screens(Screens / 8, longScreens[0]);
    int coloured = 0;
    const double us = MedianScreenMicroseconds(TColourRules({rule}), screens, coloured);
    std::printf("    %-40.40s %8.1f us\n", rule.Pattern.Pattern.c_str(), us);
  }
  return 0;
}
