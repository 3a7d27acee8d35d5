// The user's colour rules the paint benchmarks match lines against: 20 of them, literals and
// expressions, with and without case, some with colours of their own.
#pragma once

#include <vector>

#include "document/u_ColourRules.h"

inline std::vector<TColourRule> BenchUserRules() {
  const TFindRequest patterns[] = {
      {"timeout", false, false},
      {"connection refused", false, false},
      {"OutOfMemory", false, true},
      {"user=admin", false, true},
      {"segfault", false, false},
      {"deadlock", false, false},
      {"GET /health", false, true},
      {"payment", false, false},
      {"retrying", false, false},
      {"cache miss", false, false},
      {"\\b5\\d\\d\\b", true, true},
      {"latency=\\d{4,}ms", true, true},
      {"session [0-9a-f]{8}", true, false},
      {"thread-\\d+ blocked", true, true},
      {"(?:disk|volume) full", true, false},
      {"shutdown|restart", true, false},
      {"certificate (?:expired|invalid)", true, false},
      {"\\bpanic\\b", true, true},
      {"exit code [1-9]", true, false},
      {"took \\d{4,} ms", true, true},
  };
  std::vector<TColourRule> rules;
  for (const TFindRequest& pattern : patterns)
    rules.push_back({pattern.Pattern, pattern, std::nullopt, std::nullopt, false, true});
  rules[1].Background = TRgb{0xFF, 0xCD, 0xD2}; // connection refused: a light red marker
  rules[6].Foreground = TRgb{0x75, 0x75, 0x75}; // the health checks greyed
  rules[7].Foreground = TRgb{0x6A, 0x1B, 0x9A}; // payments purple and bold
  rules[7].Bold = true;
  rules[12].Foreground = TRgb{0x15, 0x65, 0xC0}; // sessions blue
  rules[15].Background = TRgb{0xFF, 0xF5, 0x9D}; // shutdowns on yellow
  rules[19].Foreground = TRgb{0xE6, 0x51, 0x00}; // slow requests orange
  return rules;
}
