/*
 * Tells from a file's first bytes which save state format it has, and takes a compressed state as
 * far as finding the RAM in its content. recognise tries the in-place formats, then the
 * containers, then the kinds known but refused, and the first match wins. decodeState unpacks a
 * container and puts the content through the same in-place table, but accepts only a format that
 * container may hold. Refusals carry their reason as a clause without a full stop, ready to be put
 * into a message.
 */
#include "state_formats.h"

#include <algorithm>
#include <array>
#include <string>

#include "savestate/thousands.h"

namespace varnok {

// The length test comes first because std::equal reads as many bytes as the signature has. The
// cast matters where char is signed: a signature byte of 0x80 or more would otherwise never equal
// its unsigned twin.
bool beginsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin(),
                    [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

namespace {

// The tables hold functions that fetch the formats, so they are compile-time constants and do not
// depend on the order in which static objects are built. A format added here is also tried on the
// content of containers.
constexpr std::array<const InPlaceFormat* (*)(), 7> InPlace{{
    [] { return &genecystFormat(); },
    [] { return &heliosFormat(); },
    [] { return &genesisPlusGxFormat(); },
    [] { return &picoDriveFormat(); },
    [] { return &retroArchFormat(); },
    [] { return &blastEmFormat(); },
    [] { return &mednafenFormat(); },
}};
constexpr std::array<const ContainerFormat* (*)(), 2> Containers{{
    [] { return &rzipFormat(); },
    [] { return &mednafenGzipFormat(); },
}};

// What a player can do with a state the editor cannot open.
constexpr const char* CarryTheGame =
    "; save in the game itself, and load that save in an emulator whose states the editor opens "
    "(Gens, BlastEm, RetroArch, Mednafen, Helios)";

// advice is appended directly to what, so it brings its own "; ". A signature made from a plain
// literal stops at a zero byte; one that contains such a byte needs its length given.
struct RefusedFormat {
  std::string_view signature;
  std::string_view what;
  const char* advice;
};

// States and files that players bring which the editor knows and refuses: none records where
// the RAM lies, or the editor cannot read its encoding.
const std::array<RefusedFormat, 7> Refused{{
    {"MAMESAVE", "a MAME save state (MAMESAVE), which does not record where the 68000's RAM lies",
     CarryTheGame},
    {"BST1", "an ares save state (BST1), whose layout the editor does not know", CarryTheGame},
    {"PK\x03\x04", "a zip archive (Gens/GS II packs its states so)",
     "; take the state out of the archive and open that"},
    {"#RZIPv",
     "a RetroArch state compressed in a way the editor does not read (newer RetroArch also "
     "compresses with Zstandard)",
     "; turn off RetroArch's state compression (Settings, Saving) and save the state again"},
    {"PicoSMCD", "a PicoDrive Mega-CD state (PicoSMCD), whose layout the editor does not know",
     CarryTheGame},
    {"KSS", "a KGen state, whose layout the editor does not know", CarryTheGame},
    {"GNS", "a Genital state, whose layout the editor does not know", CarryTheGame},
}};

Refusal refusalOf(const RefusedFormat& format) {
  return {FormatErrc::RefusedFormat, "it is " + std::string(format.what) + format.advice};
}

}  // namespace

MaybeRefusal recognise(std::span<const std::uint8_t> firstBytes, Recognised& found,
                       std::span<const std::uint8_t> lastBytes) {
  // Cleared first, so a refused file leaves both pointers null instead of an earlier call's
  // answer.
  found = {};
  for (const auto format : InPlace)
    if (format()->recognises(firstBytes)) {
      found.inPlace = format();
      return std::nullopt;
    }
  for (const auto format : Containers)
    if (format()->recognises(firstBytes)) {
      found.container = format();
      return std::nullopt;
    }
  // The "#RZIPv" entry is reached only when the RZIP container did not claim the file, for example
  // when the byte after the 'v' is 2.
  for (const RefusedFormat& format : Refused)
    if (beginsWith(firstBytes, format.signature)) return refusalOf(format);
  // Relies on the GNS entry being the last in Refused. With the default empty lastBytes this never
  // matches.
  if (beginsWith(lastBytes, "GNS")) return refusalOf(Refused.back());
  return Refusal{FormatErrc::UnknownFormat,
                 "it does not begin with the bytes of any save state the editor knows (GST, GSH, "
                 "RASTATE, #RZIPv, BLSTSZ, GENPLUS-GX, PicoSEXT, MDFNSVST or gzip)"};
}

MaybeRefusal refuseContainerLength(const ContainerFormat& container, std::uint64_t fileLength) {
  if (fileLength <= MaxDecodedLength) return std::nullopt;
  return Refusal{FormatErrc::TooLarge, "it is " + std::string(container.what()) + " of " +
                                           withThousands(fileLength) +
                                           " bytes, more than any Genesis state takes"};
}

MaybeRefusal decodeState(const ContainerFormat& container, std::span<const std::uint8_t> file,
                         DecodedState& decoded) {
  // inner is set again only after the RAM is found, so after a refusal it is null, though content
  // may already have been overwritten.
  decoded.inner = nullptr;
  if (MaybeRefusal refusal = refuseContainerLength(container, file.size())) return refusal;
  if (MaybeRefusal refusal = container.decode(file, decoded.content)) return refusal;
  const std::span<const std::uint8_t> content = decoded.content;
  const auto first = content.first(std::min(content.size(), FirstBytesNeeded));
  // A known format the container may not hold is passed over: a BlastEm state inside RZIP ends in
  // the refusal below.
  for (const auto format : InPlace)
    if (format()->recognises(first) && container.holds(*format())) {
      const StateReader reader(readFromBytes(content), content.size());
      if (MaybeRefusal refusal = format()->locateRam(reader, decoded.ram)) {
        refusal->reason = "inside " + std::string(container.what()) + ", " + refusal->reason;
        return refusal;
      }
      decoded.inner = format();
      return std::nullopt;
    }
  return Refusal{FormatErrc::RefusedFormat, "it is " + std::string(container.what()) +
                                                " that holds no " +
                                                std::string(container.holdsWhat())};
}

}  // namespace varnok
