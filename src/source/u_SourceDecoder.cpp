// The four decoders over one input reader.
#include "source/u_SourceDecoder.h"

#include <algorithm>
#include <bzlib.h>
#include <cerrno>
#include <cstring>
#include <lzma.h>
#include <new>
#include <thread>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "rtl/Format.h"
#include "u_jxTranslator.h"

namespace {

constexpr int64_t InputBufferBytes = int64_t(256) << 10;
constexpr int32_t DeflateWindowBytes = 32768;
// A zstd frame header is at most 18 bytes (its magic, descriptor, window, dictionary and size).
constexpr int64_t MaxZstdFrameHeaderBytes = 18;

std::string DamageText(ECompressedData::TKind _Kind, int64_t _Offset) {
  const std::string at = std::to_string(_Offset);
  switch (_Kind) {
  case ECompressedData::cdEndsEarly:
    return rtl::Format(_("Compressed data ends early at byte %s"), {at});
  case ECompressedData::cdCheckFails:
    return rtl::Format(_("Compressed data fails its checksum at byte %s"), {at});
  case ECompressedData::cdDamaged:
    break;
  }
  return rtl::Format(_("Compressed data is damaged at byte %s"), {at});
}

// The compressed file, read forward through a buffer from any offset.
class TCompressedInput {
public:
  TCompressedInput(int _Fd, int64_t _FileBytes) : FFd(_Fd), FFileBytes(_FileBytes), FBuffer(InputBufferBytes) {}
  int64_t FileBytes() const { return FFileBytes; }
  int64_t Offset() const { return FStart + FPos; }
  void Seek(int64_t _Offset) {
    FStart = _Offset;
    FPos = FEnd = 0;
  }
  // The bytes from Offset() on that are in the buffer, refilled when it is empty; none at the end.
  int64_t Available() {
    if (FPos == FEnd) {
      FStart += FPos;
      FPos = 0;
      FEnd = ReadAt(FStart, FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
    }
    return FEnd - FPos;
  }
  const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(FBuffer.data()) + FPos; }
  void Skip(int64_t _Count) { FPos += _Count; }
  // The next byte; false at the end.
  bool Byte(unsigned char& _Value) {
    if (Available() == 0)
      return false;
    _Value = *Data();
    Skip(1);
    return true;
  }
  // Up to `_Count` bytes at `_Offset`, past the buffer; fewer at the end.
  int64_t ReadAt(int64_t _Offset, char* _Buffer, int64_t _Count) const {
    int64_t got = 0;
    while (got < _Count && _Offset + got < FFileBytes) {
      const ssize_t count = ::pread(FFd, _Buffer + got, static_cast<size_t>(_Count - got), _Offset + got);
      if (count < 0 && errno == EINTR)
        continue;
      if (count < 0)
        throw rtl::EReadError(rtl::Format(_("Cannot read the compressed file: %s"), {std::strerror(errno)}));
      if (count == 0)
        break;
      got += count;
    }
    return got;
  }

private:
  int FFd;
  int64_t FFileBytes;
  std::vector<char> FBuffer;
  int64_t FStart = 0;
  int64_t FPos = 0;
  int64_t FEnd = 0;
};

[[noreturn]] void Raise(ECompressedData::TKind _Kind, int64_t _Offset) { throw ECompressedData(_Kind, _Offset); }

// What every decoder keeps: its input, its place in the output and, in a pass, where its
// checkpoints go.
class TDecoderBase : public TSourceDecoder {
public:
  TDecoderBase(int _Fd, int64_t _FileBytes, TCheckpointSink _Sink) : FIn(_Fd, _FileBytes), FSink(std::move(_Sink)) {}
  int64_t InputOffset() const override { return FIn.Offset(); }

protected:
  bool InPass() const { return static_cast<bool>(FSink); }
  // Hands a checkpoint at the current output to the sink: the first always, the others when the
  // last is at least `_Spacing` output bytes behind.
  void Offer(TSourceCheckpoint&& _Checkpoint, int64_t _Spacing) {
    if (!InPass() || (FMadeAny && FOut - FLastOut < _Spacing))
      return;
    _Checkpoint.Out = FOut;
    FMadeAny = true;
    FLastOut = FOut;
    FSink(std::move(_Checkpoint));
  }
  bool WouldOffer(int64_t _Spacing) const { return InPass() && (!FMadeAny || FOut - FLastOut >= _Spacing); }
  // Damage found in a call that also produced bytes: they go out first, the error with the next
  // call, so that every byte before the damage is handed out.
  int64_t Fail(ECompressedData::TKind _Kind, int64_t _Offset, int64_t _Produced) {
    if (_Produced == 0)
      Raise(_Kind, _Offset);
    FPending = true;
    FPendingKind = _Kind;
    FPendingOffset = _Offset;
    return _Produced;
  }
  void RaisePending() const {
    if (FPending)
      Raise(FPendingKind, FPendingOffset);
  }
  void ClearPending() { FPending = false; }
  TCompressedInput FIn;
  TCheckpointSink FSink;
  int64_t FOut = 0;

private:
  bool FMadeAny = false;
  int64_t FLastOut = 0;
  bool FPending = false;
  ECompressedData::TKind FPendingKind = ECompressedData::cdDamaged;
  int64_t FPendingOffset = 0;
};

// --- gzip: members parsed here, their deflate data by raw inflate ---------------------------------

class TGzipDecoder : public TDecoderBase {
public:
  using TDecoderBase::TDecoderBase;
  ~TGzipDecoder() override {
    if (FInflating)
      inflateEnd(&FZ);
  }
  void Start(const TSourceIndex& _Index, int64_t _Checkpoint) override {
    ClearPending();
    ResetInflate();
    if (_Index.Checkpoints.empty()) {
      FIn.Seek(0);
      FOut = 0;
      FStage = gsHeader;
      FMembers = 0;
      return;
    }
    const TSourceCheckpoint& at = _Index.Checkpoints[static_cast<size_t>(_Checkpoint)];
    FOut = at.Out;
    FMembers = 1;
    if (at.Level == 0) {
      FIn.Seek(at.In);
      FStage = gsHeader;
      return;
    }
    FIn.Seek(at.In - (at.Bits != 0 ? 1 : 0));
    if (at.Bits != 0) {
      unsigned char last = 0;
      if (!FIn.Byte(last))
        Raise(ECompressedData::cdEndsEarly, FIn.FileBytes());
      inflatePrime(&FZ, at.Bits, last >> (8 - at.Bits));
    }
    std::string window(static_cast<size_t>(at.WindowBytes), '\0');
    uLongf windowBytes = static_cast<uLongf>(window.size());
    if (at.WindowBytes > 0 &&
        (uncompress(reinterpret_cast<Bytef*>(window.data()), &windowBytes,
                    reinterpret_cast<const Bytef*>(at.Window.data()), static_cast<uLong>(at.Window.size())) != Z_OK ||
         inflateSetDictionary(&FZ, reinterpret_cast<const Bytef*>(window.data()), static_cast<uInt>(windowBytes)) !=
             Z_OK))
      Raise(ECompressedData::cdDamaged, at.In);
    FCrc = at.Crc;
    FMemberOut = at.MemberOut;
    FStage = gsInflate;
  }
  int64_t Decode(char* _Buffer, int64_t _Count) override {
    RaisePending();
    while (true) {
      if (FStage == gsHeader && !ReadHeader())
        return 0;
      if (FIn.Available() == 0)
        Raise(ECompressedData::cdEndsEarly, FIn.Offset());
      const int64_t available = FIn.Available();
      FZ.next_in = const_cast<Bytef*>(FIn.Data());
      FZ.avail_in = static_cast<uInt>(available);
      FZ.next_out = reinterpret_cast<Bytef*>(_Buffer);
      FZ.avail_out = static_cast<uInt>(std::min<int64_t>(_Count, UINT32_MAX));
      const int status = inflate(&FZ, InPass() ? Z_BLOCK : Z_NO_FLUSH);
      FIn.Skip(available - FZ.avail_in);
      const int64_t produced = reinterpret_cast<char*>(FZ.next_out) - _Buffer;
      FCrc = static_cast<uint32_t>(crc32(FCrc, reinterpret_cast<const Bytef*>(_Buffer), static_cast<uInt>(produced)));
      FOut += produced;
      FMemberOut += produced;
      if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
      if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) ||
          (status == Z_BUF_ERROR && produced == 0 && FZ.avail_in == available))
        return Fail(ECompressedData::cdDamaged, FIn.Offset(), produced);
      if (status == Z_STREAM_END) {
        const int64_t at = FIn.Offset();
        if (!ReadTrailer())
          return Fail(ECompressedData::cdCheckFails, at, produced);
      } else if ((FZ.data_type & 128) != 0 && (FZ.data_type & 64) == 0 && WouldOffer(CheckpointIntervalBytes))
        OfferBlockBoundary();
      if (produced > 0)
        return produced;
    }
  }
  int64_t KnownLargestGap() const override { return 0; }

private:
  enum TStage { gsHeader, gsInflate };

  void ResetInflate() {
    if (!FInflating) {
      FZ = {};
      if (inflateInit2(&FZ, -15) != Z_OK)
        throw std::bad_alloc();
      FInflating = true;
    } else
      inflateReset(&FZ);
  }
  unsigned char HeaderByte() {
    unsigned char value = 0;
    if (!FIn.Byte(value))
      Raise(ECompressedData::cdEndsEarly, FIn.Offset());
    return value;
  }
  void SkipHeaderBytes(int64_t _Count) {
    for (int64_t i = 0; i < _Count; ++i)
      HeaderByte();
  }
  // Reads a member's header (RFC 1952) up to its deflate data; false at the end of the members:
  // the file's end, or bytes after the last member that start no other (gzip ignores them too).
  bool ReadHeader() {
    const int64_t start = FIn.Offset();
    unsigned char id1 = 0;
    unsigned char id2 = 0;
    const bool any = FIn.Byte(id1);
    const bool both = any && FIn.Byte(id2);
    if (!any && FMembers > 0)
      return false;
    if (!both && (FMembers == 0 || id1 == 0x1f))
      Raise(ECompressedData::cdEndsEarly, FIn.Offset());
    if (!both || id1 != 0x1f || id2 != 0x8b) {
      if (FMembers > 0)
        return false;
      Raise(ECompressedData::cdDamaged, start);
    }
    if (HeaderByte() != 8)
      Raise(ECompressedData::cdDamaged, start + 2);
    const unsigned char flags = HeaderByte();
    if ((flags & 0xe0) != 0)
      Raise(ECompressedData::cdDamaged, start + 3);
    SkipHeaderBytes(6);
    if ((flags & 4) != 0) {
      const int64_t extra = HeaderByte();
      SkipHeaderBytes(extra | (int64_t(HeaderByte()) << 8));
    }
    for (const int zeroEnded : {8, 16})
      if ((flags & zeroEnded) != 0)
        while (HeaderByte() != 0) {
        }
    if ((flags & 2) != 0)
      SkipHeaderBytes(2);
    ResetInflate();
    FCrc = 0;
    FMemberOut = 0;
    ++FMembers;
    FStage = gsInflate;
    TSourceCheckpoint member;
    member.In = start;
    Offer(std::move(member), CheckpointIntervalBytes);
    return true;
  }
  // False when the member's CRC-32 or size is not the trailer's.
  bool ReadTrailer() {
    uint32_t fields[2] = {0, 0};
    for (uint32_t& field : fields)
      for (int i = 0; i < 4; ++i)
        field |= uint32_t(HeaderByte()) << (8 * i);
    FStage = gsHeader;
    return fields[0] == FCrc && fields[1] == static_cast<uint32_t>(FMemberOut);
  }
  void OfferBlockBoundary() {
    TSourceCheckpoint boundary;
    boundary.In = FIn.Offset();
    boundary.Bits = FZ.data_type & 7;
    boundary.Level = 1;
    boundary.Crc = FCrc;
    boundary.MemberOut = FMemberOut;
    Bytef window[DeflateWindowBytes];
    uInt windowBytes = 0;
    inflateGetDictionary(&FZ, window, &windowBytes);
    boundary.WindowBytes = static_cast<int32_t>(windowBytes);
    uLongf packed = compressBound(windowBytes);
    boundary.Window.resize(packed);
    compress2(reinterpret_cast<Bytef*>(boundary.Window.data()), &packed, window, windowBytes, Z_BEST_SPEED);
    boundary.Window.resize(packed);
    Offer(std::move(boundary), CheckpointIntervalBytes);
  }

  z_stream FZ{};
  bool FInflating = false;
  TStage FStage = gsHeader;
  uint32_t FCrc = 0;
  int64_t FMemberOut = 0;
  int64_t FMembers = 0;
};

// --- bzip2: each block found by its magic and decoded as a stream of its own --------------------

constexpr uint64_t BlockMagic = 0x314159265359;
constexpr uint64_t EndMagic = 0x177245385090;
constexpr uint64_t Magic48 = (uint64_t(1) << 48) - 1;

// Appends bits to a byte string, most significant first, as bzip2 writes them.
class TBitWriter {
public:
  explicit TBitWriter(std::string& _Out) : FOut(_Out) {}
  void Put(uint64_t _Value, int _Bits) {
    for (int i = _Bits - 1; i >= 0; --i) {
      if (FUsed == 0)
        FOut.push_back('\0');
      if (((_Value >> i) & 1) != 0)
        FOut.back() = static_cast<char>(FOut.back() | (0x80 >> FUsed));
      FUsed = (FUsed + 1) & 7;
    }
  }

private:
  std::string& FOut;
  int FUsed = 0;
};

class TBzip2Decoder : public TDecoderBase {
public:
  using TDecoderBase::TDecoderBase;
  ~TBzip2Decoder() override { EndBlock(); }
  void Start(const TSourceIndex& _Index, int64_t _Checkpoint) override {
    ClearPending();
    EndBlock();
    FStreams = 0;
    if (_Index.Checkpoints.empty()) {
      FOut = 0;
      FStreamByte = 0;
      FStage = bsStream;
      return;
    }
    const TSourceCheckpoint& at = _Index.Checkpoints[static_cast<size_t>(_Checkpoint)];
    FOut = at.Out;
    FStreams = 1;
    if (at.Bits == 1) {
      FStreamByte = at.In;
      FStage = bsStream;
      return;
    }
    FLevel = at.Level;
    FCombined = at.Crc;
    FMarkBit = at.In;
    FMarkIsEnd = false;
    FStage = bsMark;
  }
  int64_t Decode(char* _Buffer, int64_t _Count) override {
    RaisePending();
    while (true) {
      if (FStage == bsStream && !ReadStreamHeader())
        return 0;
      if (FStage == bsMark)
        ReadMark();
      if (FStage != bsBlock)
        continue;
      FBz.next_out = _Buffer;
      FBz.avail_out = static_cast<unsigned>(std::min<int64_t>(_Count, UINT32_MAX));
      const int status = BZ2_bzDecompress(&FBz);
      const int64_t produced = FBz.next_out - _Buffer;
      FOut += produced;
      FBlockOut += produced;
      if (status == BZ_STREAM_END) {
        FCombined = ((FCombined << 1) | (FCombined >> 31)) ^ FBlockCrc;
        EndBlock();
        FMarkBit = FNextBit;
        FMarkIsEnd = FNextIsEnd;
        FStage = bsMark;
      } else if (status == BZ_MEM_ERROR)
        throw std::bad_alloc();
      else if (status != BZ_OK || (FBz.avail_in == 0 && produced == 0)) {
        // A magic inside a block's data cuts it short; nothing of the block has come out then
        // (bzip2 sorts the whole block back before its first byte), so it can be read again to
        // the magic after.
        if (!CanRetryLonger())
          return Fail(ECompressedData::cdDamaged, FMarkBit / 8, produced);
        RetryLonger();
      }
      if (produced > 0)
        return produced;
    }
  }
  int64_t KnownLargestGap() const override { return 0; }

private:
  enum TStage { bsStream, bsMark, bsBlock };
  static constexpr int MaxRetries = 3;

  void EndBlock() {
    if (FDecoding)
      BZ2_bzDecompressEnd(&FBz);
    FDecoding = false;
  }
  // Up to 64 bits at bit `_Bit` of the file, most significant first; false past its end.
  bool BitsAt(int64_t _Bit, int _Count, uint64_t& _Value) const {
    char bytes[9] = {};
    const int64_t want = (_Bit % 8 + _Count + 7) / 8;
    if (FIn.ReadAt(_Bit / 8, bytes, want) != want)
      return false;
    _Value = 0;
    for (int i = 0; i < _Count; ++i) {
      const int64_t bit = _Bit % 8 + i;
      _Value = (_Value << 1) | ((static_cast<unsigned char>(bytes[bit / 8]) >> (7 - bit % 8)) & 1);
    }
    return true;
  }
  // The first block or end magic that starts at or after bit `_From`; false at the file's end.
  bool FindMark(int64_t _From, int64_t& _Bit, bool& _IsEnd) {
    FIn.Seek(_From / 8);
    uint64_t last = 0;
    int64_t bitsRead = (_From / 8) * 8;
    const int64_t firstBit = bitsRead;
    while (FIn.Available() > 0) {
      const unsigned char* data = FIn.Data();
      const int64_t count = FIn.Available();
      for (int64_t i = 0; i < count; ++i) {
        last = (last << 8) | data[i];
        bitsRead += 8;
        if (bitsRead - firstBit < 48)
          continue;
        for (int shift = 7; shift >= 0; --shift) {
          const uint64_t candidate = (last >> shift) & Magic48;
          const int64_t start = bitsRead - 48 - shift;
          if (start >= _From && (candidate == BlockMagic || candidate == EndMagic)) {
            _Bit = start;
            _IsEnd = candidate == EndMagic;
            return true;
          }
        }
      }
      FIn.Skip(count);
    }
    return false;
  }
  bool ReadStreamHeader() {
    char head[4] = {};
    const int64_t got = FIn.ReadAt(FStreamByte, head, 4);
    const bool isHeader = got == 4 && std::memcmp(head, "BZh", 3) == 0 && head[3] >= '1' && head[3] <= '9';
    if (!isHeader && FStreams > 0)
      return false;
    if (!isHeader)
      Raise(got < 4 ? ECompressedData::cdEndsEarly : ECompressedData::cdDamaged, FStreamByte + got);
    FLevel = head[3] - '0';
    FCombined = 0;
    ++FStreams;
    int64_t bit = 0;
    if (!FindMark((FStreamByte + 4) * 8, bit, FMarkIsEnd))
      Raise(ECompressedData::cdEndsEarly, FIn.FileBytes());
    if (bit != (FStreamByte + 4) * 8)
      Raise(ECompressedData::cdDamaged, FStreamByte + 4);
    TSourceCheckpoint stream;
    stream.In = FStreamByte;
    stream.Bits = 1;
    Offer(std::move(stream), 1);
    FMarkBit = bit;
    FStage = bsMark;
    return true;
  }
  void ReadMark() {
    uint64_t crc = 0;
    if (!BitsAt(FMarkBit + 48, 32, crc))
      Raise(ECompressedData::cdEndsEarly, FIn.FileBytes());
    if (FMarkIsEnd) {
      if (crc != FCombined)
        Raise(ECompressedData::cdCheckFails, FMarkBit / 8);
      FStreamByte = (FMarkBit + 80 + 7) / 8;
      FStage = bsStream;
      return;
    }
    TSourceCheckpoint block;
    block.In = FMarkBit;
    block.Level = FLevel;
    block.Crc = FCombined;
    Offer(std::move(block), 1);
    FBlockCrc = static_cast<uint32_t>(crc);
    if (!FindMark(FMarkBit + 48, FNextBit, FNextIsEnd))
      Raise(ECompressedData::cdEndsEarly, FIn.FileBytes());
    FRetries = 0;
    BeginBlock();
  }
  // Decodes the block from FMarkBit to FNextBit as a stream of its own: a header of the stream's
  // level, the block's bits moved to a byte boundary, and an end whose combined CRC is the
  // block's, so that libbz2 checks the block as it would in its stream.
  void BeginBlock() {
    const int64_t shift = FMarkBit % 8;
    const int64_t bits = FNextBit - FMarkBit;
    std::string bytes(static_cast<size_t>((shift + bits + 7) / 8 + 1), '\0');
    FIn.ReadAt(FMarkBit / 8, bytes.data(), static_cast<int64_t>(bytes.size()));
    FSegment = "BZh";
    FSegment.push_back(static_cast<char>('0' + FLevel));
    const int64_t whole = bits / 8;
    FSegment.reserve(static_cast<size_t>(whole + 16));
    for (int64_t i = 0; i < whole; ++i) {
      const unsigned high = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]) << shift;
      const unsigned low = static_cast<unsigned char>(bytes[static_cast<size_t>(i + 1)]) >> (8 - shift);
      FSegment.push_back(static_cast<char>((high | (shift != 0 ? low : 0)) & 0xff));
    }
    uint64_t rest = 0;
    BitsAt(FMarkBit + whole * 8, static_cast<int>(bits % 8), rest);
    std::string tail;
    TBitWriter writer(tail);
    writer.Put(rest, static_cast<int>(bits % 8));
    writer.Put(EndMagic, 48);
    writer.Put(FBlockCrc, 32);
    // The tail starts on a byte of its own; join it bit-exactly behind the whole bytes.
    FSegment += tail;
    FBz = {};
    if (BZ2_bzDecompressInit(&FBz, 0, 0) != BZ_OK)
      throw std::bad_alloc();
    FDecoding = true;
    FBz.next_in = FSegment.data();
    FBz.avail_in = static_cast<unsigned>(FSegment.size());
    FBlockOut = 0;
    FStage = bsBlock;
  }
  bool CanRetryLonger() const { return FBlockOut == 0 && !FNextIsEnd && FRetries < MaxRetries; }
  void RetryLonger() {
    int64_t after = 0;
    bool isEnd = false;
    if (!FindMark(FNextBit + 48, after, isEnd))
      Raise(ECompressedData::cdDamaged, FMarkBit / 8);
    EndBlock();
    ++FRetries;
    FNextBit = after;
    FNextIsEnd = isEnd;
    BeginBlock();
  }

  bz_stream FBz{};
  bool FDecoding = false;
  TStage FStage = bsStream;
  std::string FSegment;
  int64_t FStreamByte = 0;
  int64_t FStreams = 0;
  int32_t FLevel = 9;
  uint32_t FCombined = 0;
  uint32_t FBlockCrc = 0;
  int64_t FMarkBit = 0;
  bool FMarkIsEnd = false;
  int64_t FNextBit = 0;
  bool FNextIsEnd = false;
  int64_t FBlockOut = 0;
  int32_t FRetries = 0;
};

// --- xz: blocks from the file's index; the whole stream when it has none ------------------------

// A pass over an xz file of several blocks decodes them on this many threads: its bottleneck, as
// xz decodes at a few tens of MB/s a thread; the others stay for the scan and the searches.
constexpr uint32_t MaxXzThreads = 4;
// Each thread holds a block's output and its dictionary (24 + 8 MiB at xz's default level); past
// this the decoder falls back to one thread.
constexpr uint64_t XzThreadsMemoryBytes = uint64_t(512) << 20;

uint32_t XzThreads() { return std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1, MaxXzThreads); }

class TXzDecoder : public TDecoderBase {
public:
  using TDecoderBase::TDecoderBase;
  ~TXzDecoder() override { lzma_end(&FLzma); }
  void Start(const TSourceIndex& _Index, int64_t _Checkpoint) override {
    ClearPending();
    lzma_end(&FLzma);
    FLzma = LZMA_STREAM_INIT;
    FOpen = false;
    FEnded = false;
    if (_Index.Checkpoints.empty()) {
      FOut = 0;
      const bool indexed = ReadBlockList();
      FBlocks = &FOwnBlocks;
      FBlock = 0;
      if (!indexed) {
        TSourceCheckpoint whole;
        whole.Bits = 1;
        Offer(std::move(whole), 1);
      } else
        for (TSourceCheckpoint& block : FOwnBlocks) {
          FOut = block.Out;
          TSourceCheckpoint copy = block;
          Offer(std::move(copy), 1);
        }
      FOut = 0;
      // The pass decodes the blocks of a file that has several on threads of their own, in order.
      FStream = true;
      FThreaded = indexed && FOwnBlocks.size() > 1;
    } else {
      FBlocks = &_Index.Checkpoints;
      FBlock = _Checkpoint;
      const TSourceCheckpoint& at = (*FBlocks)[static_cast<size_t>(FBlock)];
      FStream = at.Bits == 1;
      FThreaded = false;
      FOut = at.Out;
    }
    if (FStream) {
      FIn.Seek(0);
      lzma_mt threads{};
      threads.flags = LZMA_CONCATENATED;
      threads.threads = XzThreads();
      threads.memlimit_threading = XzThreadsMemoryBytes;
      threads.memlimit_stop = UINT64_MAX;
      if ((FThreaded ? lzma_stream_decoder_mt(&FLzma, &threads)
                     : lzma_stream_decoder(&FLzma, UINT64_MAX, LZMA_CONCATENATED)) != LZMA_OK)
        throw std::bad_alloc();
      FOpen = true;
    }
  }
  int64_t Decode(char* _Buffer, int64_t _Count) override {
    RaisePending();
    while (true) {
      if (FEnded)
        return 0;
      if (!FOpen && !OpenBlock())
        return 0;
      const int64_t available = FIn.Available();
      FLzma.next_in = FIn.Data();
      FLzma.avail_in = static_cast<size_t>(available);
      FLzma.next_out = reinterpret_cast<uint8_t*>(_Buffer);
      FLzma.avail_out = static_cast<size_t>(_Count);
      const lzma_ret status = lzma_code(&FLzma, available == 0 && FStream ? LZMA_FINISH : LZMA_RUN);
      FIn.Skip(available - static_cast<int64_t>(FLzma.avail_in));
      const int64_t produced = reinterpret_cast<char*>(FLzma.next_out) - _Buffer;
      FOut += produced;
      if (status == LZMA_STREAM_END && !EndPiece())
        return Fail(ECompressedData::cdDamaged, FIn.Offset(), produced);
      if (status == LZMA_MEM_ERROR)
        throw std::bad_alloc();
      if (status == LZMA_BUF_ERROR || (status == LZMA_OK && available == 0 && produced == 0))
        return Fail(ECompressedData::cdEndsEarly, FIn.Offset(), produced);
      if (status != LZMA_OK && status != LZMA_STREAM_END)
        return Fail(ECompressedData::cdDamaged, FIn.Offset(), produced);
      if (produced > 0)
        return produced;
    }
  }
  int64_t KnownLargestGap() const override {
    if (FOwnBlocks.empty())
      return -1;
    TSourceIndex blocks;
    blocks.Checkpoints = FOwnBlocks;
    blocks.OutputBytes = FOwnOutput;
    return blocks.LargestGap();
  }

private:
  // The blocks of every stream from the file's indexes; false when they cannot be read (a
  // truncated or damaged file, whose stream is then decoded from its start).
  bool ReadBlockList() {
    FOwnBlocks.clear();
    lzma_stream info = LZMA_STREAM_INIT;
    lzma_index* index = nullptr;
    if (lzma_file_info_decoder(&info, &index, UINT64_MAX, static_cast<uint64_t>(FIn.FileBytes())) != LZMA_OK)
      return false;
    std::vector<char> buffer(static_cast<size_t>(InputBufferBytes));
    int64_t position = 0;
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK) {
      const int64_t got = FIn.ReadAt(position, buffer.data(), static_cast<int64_t>(buffer.size()));
      info.next_in = reinterpret_cast<const uint8_t*>(buffer.data());
      info.avail_in = static_cast<size_t>(got);
      status = lzma_code(&info, got == 0 ? LZMA_FINISH : LZMA_RUN);
      position += got - static_cast<int64_t>(info.avail_in);
      if (status == LZMA_SEEK_NEEDED) {
        position = static_cast<int64_t>(info.seek_pos);
        status = LZMA_OK;
      } else if (status == LZMA_OK && got == 0)
        status = LZMA_BUF_ERROR;
    }
    lzma_end(&info);
    if (status != LZMA_STREAM_END) {
      lzma_index_end(index, nullptr);
      return false;
    }
    lzma_index_iter iter;
    lzma_index_iter_init(&iter, index);
    while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_BLOCK)) {
      TSourceCheckpoint block;
      block.Out = static_cast<int64_t>(iter.block.uncompressed_file_offset);
      block.In = static_cast<int64_t>(iter.block.compressed_file_offset);
      block.Level = static_cast<int32_t>(iter.stream.flags->check);
      FOwnBlocks.push_back(block);
    }
    FOwnOutput = static_cast<int64_t>(lzma_index_uncompressed_size(index));
    lzma_index_end(index, nullptr);
    // A file of empty streams has no block; it is read as a stream, which gives nothing.
    return !FOwnBlocks.empty();
  }
  bool OpenBlock() {
    if (FBlock >= static_cast<int64_t>(FBlocks->size()))
      return false;
    const TSourceCheckpoint& at = (*FBlocks)[static_cast<size_t>(FBlock)];
    FIn.Seek(at.In);
    uint8_t header[LZMA_BLOCK_HEADER_SIZE_MAX];
    unsigned char first = 0;
    if (!FIn.Byte(first))
      Raise(ECompressedData::cdEndsEarly, at.In);
    header[0] = first;
    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    // The block decoder keeps the block's description to the block's end: a field, not a local.
    FBlockInfo = lzma_block{};
    FBlockInfo.version = 1;
    FBlockInfo.check = static_cast<lzma_check>(at.Level);
    FBlockInfo.filters = filters;
    FBlockInfo.header_size = lzma_block_header_size_decode(first);
    for (uint32_t i = 1; i < FBlockInfo.header_size; ++i)
      if (!FIn.Byte(header[i]))
        Raise(ECompressedData::cdEndsEarly, FIn.Offset());
    if (first == 0 || lzma_block_header_decode(&FBlockInfo, nullptr, header) != LZMA_OK)
      Raise(ECompressedData::cdDamaged, at.In);
    const lzma_ret status = lzma_block_decoder(&FLzma, &FBlockInfo);
    FBlockInfo.filters = nullptr;
    lzma_filters_free(filters, nullptr);
    if (status != LZMA_OK)
      Raise(ECompressedData::cdDamaged, at.In);
    FOpen = true;
    return true;
  }
  // False when a block ends elsewhere than where the index puts the next one.
  bool EndPiece() {
    FOpen = false;
    if (FStream) {
      FEnded = true;
      return true;
    }
    ++FBlock;
    const int64_t end =
        FBlock < static_cast<int64_t>(FBlocks->size()) ? (*FBlocks)[static_cast<size_t>(FBlock)].Out : -1;
    return end < 0 || end == FOut;
  }

  lzma_stream FLzma = LZMA_STREAM_INIT;
  lzma_block FBlockInfo{};
  bool FThreaded = false;
  bool FOpen = false;
  bool FEnded = false;
  bool FStream = false;
  std::vector<TSourceCheckpoint> FOwnBlocks;
  int64_t FOwnOutput = 0;
  const std::vector<TSourceCheckpoint>* FBlocks = &FOwnBlocks;
  int64_t FBlock = 0;
};

// --- zstd: frames, each a restart point -------------------------------------------------------

class TZstdDecoder : public TDecoderBase {
public:
  TZstdDecoder(int _Fd, int64_t _FileBytes, TCheckpointSink _Sink)
      : TDecoderBase(_Fd, _FileBytes, std::move(_Sink)), FContext(ZSTD_createDCtx()) {
    if (FContext == nullptr)
      throw std::bad_alloc();
  }
  ~TZstdDecoder() override { ZSTD_freeDCtx(FContext); }
  void Start(const TSourceIndex& _Index, int64_t _Checkpoint) override {
    ClearPending();
    ZSTD_DCtx_reset(FContext, ZSTD_reset_session_only);
    const bool pass = _Index.Checkpoints.empty();
    const TSourceCheckpoint start;
    const TSourceCheckpoint& at = pass ? start : _Index.Checkpoints[static_cast<size_t>(_Checkpoint)];
    FIn.Seek(at.In);
    FOut = at.Out;
    FFrameStart = true;
    FFirstFrameBytes = -1;
    if (pass) {
      char head[MaxZstdFrameHeaderBytes];
      const int64_t got = FIn.ReadAt(0, head, sizeof head);
      const unsigned long long declared = ZSTD_getFrameContentSize(head, static_cast<size_t>(got));
      if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR)
        FFirstFrameBytes = static_cast<int64_t>(declared);
    }
  }
  int64_t Decode(char* _Buffer, int64_t _Count) override {
    RaisePending();
    while (true) {
      const int64_t available = FIn.Available();
      if (FFrameStart) {
        if (available == 0)
          return 0;
        TSourceCheckpoint frame;
        frame.In = FIn.Offset();
        Offer(std::move(frame), CheckpointIntervalBytes);
        FFrameStart = false;
      }
      if (available == 0)
        Raise(ECompressedData::cdEndsEarly, FIn.Offset());
      ZSTD_inBuffer in{FIn.Data(), static_cast<size_t>(available), 0};
      ZSTD_outBuffer out{_Buffer, static_cast<size_t>(_Count), 0};
      const size_t status = ZSTD_decompressStream(FContext, &out, &in);
      FIn.Skip(static_cast<int64_t>(in.pos));
      FOut += static_cast<int64_t>(out.pos);
      if (ZSTD_isError(status))
        return Fail(ZSTD_getErrorCode(status) == ZSTD_error_checksum_wrong ? ECompressedData::cdCheckFails
                                                                           : ECompressedData::cdDamaged,
                    FIn.Offset(), static_cast<int64_t>(out.pos));
      if (status == 0)
        FFrameStart = true;
      if (out.pos > 0)
        return static_cast<int64_t>(out.pos);
    }
  }
  // Only the first frame's size is known before decoding, and only when its header says it; one
  // frame that is small says nothing of the next ones, but a file of small frames is usually made
  // so on purpose.
  int64_t KnownLargestGap() const override { return FFirstFrameBytes; }

private:
  ZSTD_DCtx* FContext;
  bool FFrameStart = true;
  int64_t FFirstFrameBytes = -1;
};

} // namespace

ECompressedData::ECompressedData(TKind _Kind, int64_t _Offset)
    : rtl::Exception(DamageText(_Kind, _Offset)), Kind(_Kind), Offset(_Offset) {}

std::unique_ptr<TSourceDecoder> NewSourceDecoder(TSourceFormat _Format, int _Fd, int64_t _FileBytes,
                                                 TCheckpointSink _Sink) {
  switch (_Format) {
  case TSourceFormat::sfGzip:
    return std::make_unique<TGzipDecoder>(_Fd, _FileBytes, std::move(_Sink));
  case TSourceFormat::sfBzip2:
    return std::make_unique<TBzip2Decoder>(_Fd, _FileBytes, std::move(_Sink));
  case TSourceFormat::sfXz:
    return std::make_unique<TXzDecoder>(_Fd, _FileBytes, std::move(_Sink));
  case TSourceFormat::sfZstd:
    return std::make_unique<TZstdDecoder>(_Fd, _FileBytes, std::move(_Sink));
  case TSourceFormat::sfPlain:
    break;
  }
  throw rtl::EInvalidOperation("No decoder for plain data");
}
