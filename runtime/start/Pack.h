/* The start pack, .rvt/start.pack: the libraries every start loads, each
 * compressed with zstd, in the order they are loaded. It begins with a text
 * index, one line per entry, ended by "end":
 *   RVTPACK 1
 *   id HEX                        what the pack holds, as a 64-bit number
 *   lib NAME OFFSET CSIZE SIZE    a library; its frame lies at OFFSET bytes
 *                                 after the index, CSIZE bytes long, SIZE
 *                                 bytes unpacked
 *   group NAME...                 a fallback group, loaded here (from the
 *                                 host when it has the first library)
 *   end
 * followed by the frames. */
#ifndef RVT_PACK_H
#define RVT_PACK_H

#define PACK_MAGIC "RVTPACK 1"
/* The index is read in one piece of at most this many bytes. */
#define PACK_INDEX_MAX 16384

#endif
