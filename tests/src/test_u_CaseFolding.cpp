/*
 * Tests which characters count as the same letter when case is ignored, first for Unicode
 * characters and then for the single bytes of eight-bit encodings. The byte tables follow the
 * characters the bytes stand for, so a byte has another case only if that character exists in the
 * same encoding. A few known pairs are checked by name, then every byte of each table against all
 * the others.
 */
#include "text/u_CaseFolding.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseFolding, TheVariantsOfACharacterAreThoseOfUnicodesSimpleFolding) {
  struct TCase {
    const char* Name;
    char32_t Char;
    // Compared as a whole, so the order counts: ascending, with the character itself included. A
    // character without case gives just itself, and a value that is no character gives an empty
    // list.
    std::vector<char32_t> Variants;
  };
  const std::vector<TCase> cases = {
      {"k with K and the Kelvin sign", U'k', {U'K', U'k', 0x212A}},
      {"the Kelvin sign", 0x212A, {U'K', U'k', 0x212A}},
      {"s with the long s", U'S', {U'S', U's', 0x017F}},
      {"three sigmas", 0x03C2, {0x03A3, 0x03C2, 0x03C3}},
      {"sharp s: no simple fold to ss", 0x00DF, {0x00DF, 0x1E9E}},
      {"micro sign with mu", 0x00B5, {0x00B5, 0x039C, 0x03BC}},
      {"dotted I stays alone", 0x0130, {0x0130}},
      {"no case", 0x65E5, {0x65E5}},
      {"a digit", U'7', {U'7'}},
      {"Deseret, beyond the BMP", 0x10400, {0x10400, 0x10428}},
      {"plane 2", 0x20000, {0x20000}},
      {"a surrogate is no character", 0xD800, {}},
      {"beyond Unicode", 0x110000, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Variants, CaseVariants(c.Char));
  }
}

TEST(CaseFolding, TheBytesOfAnEightBitEncodingFoldByTheirCharacters) {
  struct TCase {
    const char* Name;
    TTextEncoding Encoding;
    unsigned char Byte;
    // The same letter can sit elsewhere or be absent: the capital of 0xFF is 0x9F in Windows-1252
    // and 0xBE in Latin-9, but Latin-1 has none, so there 0xFF maps to itself.
    unsigned char Other; // the byte itself when it has no other case
  };
  const TCase cases[] = {
      {"A-Z", TTextEncoding::Windows1252, 'Q', 'q'},
      {"E acute", TTextEncoding::Iso8859_1, 0xC9, 0xE9},
      {"S caron in 1252", TTextEncoding::Windows1252, 0x8A, 0x9A},
      {"S caron in Latin-9", TTextEncoding::Iso8859_15, 0xA6, 0xA8},
      {"OE in 1252", TTextEncoding::Windows1252, 0x9C, 0x8C},
      {"Y diaeresis in 1252", TTextEncoding::Windows1252, 0xFF, 0x9F},
      {"Y diaeresis in Latin-9", TTextEncoding::Iso8859_15, 0xBE, 0xFF},
      {"y diaeresis alone in Latin-1", TTextEncoding::Iso8859_1, 0xFF, 0xFF},
      {"a C1 control in Latin-1", TTextEncoding::Iso8859_1, 0x9F, 0x9F},
      {"micro sign without mu", TTextEncoding::Windows1252, 0xB5, 0xB5},
      {"sharp s", TTextEncoding::Iso8859_15, 0xDF, 0xDF},
      {"multiplication sign", TTextEncoding::Iso8859_1, 0xD7, 0xD7},
      {"euro", TTextEncoding::Windows1252, 0x80, 0x80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TByteCaseFolding& folding = *ByteCaseFolding(c.Encoding);
    EXPECT_EQ(c.Other, folding.OtherCase(c.Byte));
    EXPECT_EQ(folding.Fold()[c.Byte], folding.Fold()[c.Other]);
  }
  for (TTextEncoding encoding : TextEncodings) {
    SCOPED_TRACE(std::string(EncodingName(encoding)));
    const TByteCaseFolding* folding = ByteCaseFolding(encoding);
    const bool eightBit = encoding == TTextEncoding::Windows1252 || encoding == TTextEncoding::Iso8859_1 ||
                          encoding == TTextEncoding::Iso8859_15;
    // An encoding that is not eight-bit must give a null pointer, which the check below then
    // skips.
    ASSERT_EQ(eightBit, folding != nullptr);
    if (!folding)
      continue;
    // One other case at most, which folds with the byte and with nothing else.
    for (int byte = 0; byte < 256; ++byte) {
      const auto b = static_cast<unsigned char>(byte);
      // Going there and back must end at the same byte: 'Q' to 'q' to 'Q', or a caseless byte to
      // itself twice.
      EXPECT_EQ(b, folding->OtherCase(folding->OtherCase(b))) << byte;
      for (int other = 0; other < 256; ++other) {
        if (other != byte && other != folding->OtherCase(b)) {
          EXPECT_NE(folding->Fold()[b], folding->Fold()[static_cast<size_t>(other)]) << byte << " " << other;
        }
      }
    }
  }
}

} // namespace
