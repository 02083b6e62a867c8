/*
 * Turns decoder result codes into the engine's fatal text, wording three kinds in plain English
 * and giving any other code in decimal.
 */
#include "tablebases/tbdecodeerror.h"

std::string tbOpenFailureLine(const std::string& path, int code) {
  std::string line = "*** Unable to read " + path + " - ";
  switch (static_cast<TbDecodeKind>(tbDecodeKind(code))) {
    case TbDecodeKind::ReadError:
      return line + "read error";
    case TbDecodeKind::OutOfMemory:
      return line + "out of memory";
    case TbDecodeKind::Broken:
      return line + "file broken";
    default:
      // kOpenNoOutput, 0x2A207, has kind 7 and so ends in "error 172551".
      return line + "error " + std::to_string(code);
  }
}

std::string tbBlockSizeLine(const std::string& path, int blockSize) {
  return "*** " + path + ": Unsupported block size " + std::to_string(blockSize);
}

std::string tbDecoderAllocLine(int code) {
  return "*** Cannot allocate decode block: error code " + std::to_string(code);
}
