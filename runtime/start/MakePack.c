/* rvt-make-pack OUT CACHE ENTRY...: writes the start pack the start program
 * reads (see Pack.h). ENTRY is "lib:PATH" (a library, compressed and stored
 * under its file name) or "group:NAMES" (a fallback group, loaded at that
 * point). Compressing the big libraries takes long, so each compressed
 * library is kept in CACHE under a digest of its bytes and reused. A build
 * tool; never on a disc. */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zstd.h>

#include "Pack.h"

#ifndef PACK_LEVEL
#define PACK_LEVEL 19
#endif

static void Die(const char* what, const char* name) {
    fprintf(stderr, "rvt-make-pack: %s %s: %s\n", what, name, errno ? strerror(errno) : "failed");
    exit(1);
}

static unsigned char* ReadAll(const char* path, size_t* size) {
    FILE* f = fopen(path, "rb");
    if (!f) Die("cannot open", path);
    size_t cap = 1 << 20, n = 0;
    unsigned char* data = malloc(cap);
    for (;;) {
        if (!data) Die("out of memory reading", path);
        n += fread(data + n, 1, cap - n, f);
        if (n < cap) break;
        cap *= 2;
        data = realloc(data, cap);
    }
    if (ferror(f)) Die("cannot read", path);
    fclose(f);
    *size = n;
    return data;
}

static uint64_t Digest(const unsigned char* data, size_t size) {
    uint64_t h = 1469598103934665603ull; /* FNV-1a */
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h ^ (uint64_t)size;
}

/* The compressed bytes of `path`, from the cache or made now. */
static unsigned char* Compressed(const char* path, const char* cache, size_t* csize, size_t* usize) {
    unsigned char* raw = ReadAll(path, usize);
    char cached[4096];
    snprintf(cached, sizeof cached, "%s/%016llx-%d.zst", cache, (unsigned long long)Digest(raw, *usize), PACK_LEVEL);
    FILE* f = fopen(cached, "rb");
    if (f) {
        fclose(f);
        free(raw);
        return ReadAll(cached, csize);
    }
    ZSTD_CCtx* c = ZSTD_createCCtx();
    int windowLog = 10;
    while (windowLog < 27 && ((size_t)1 << windowLog) < *usize) ++windowLog;
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, PACK_LEVEL);
    ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1);
    ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, windowLog);
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    const size_t cap = ZSTD_compressBound(*usize);
    unsigned char* out = malloc(cap);
    if (!out) Die("out of memory compressing", path);
    *csize = ZSTD_compress2(c, out, cap, raw, *usize);
    if (ZSTD_isError(*csize)) {
        fprintf(stderr, "rvt-make-pack: compressing %s: %s\n", path, ZSTD_getErrorName(*csize));
        exit(1);
    }
    ZSTD_freeCCtx(c);
    free(raw);
    char partial[4200];
    snprintf(partial, sizeof partial, "%s.partial", cached);
    f = fopen(partial, "wb");
    if (f && fwrite(out, 1, *csize, f) == *csize && fclose(f) == 0) rename(partial, cached);
    return out;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: rvt-make-pack OUT CACHE lib:PATH|group:NAMES...\n");
        return 2;
    }
    const int count = argc - 3;
    unsigned char** frames = calloc((size_t)count, sizeof *frames);
    size_t* csizes = calloc((size_t)count, sizeof *csizes);
    size_t* usizes = calloc((size_t)count, sizeof *usizes);
    for (int i = 0; i < count; ++i) {
        const char* entry = argv[3 + i];
        if (strncmp(entry, "lib:", 4) == 0) frames[i] = Compressed(entry + 4, argv[2], &csizes[i], &usizes[i]);
        else if (strncmp(entry, "group:", 6) != 0) Die("unknown entry", entry);
    }

    /* The index, then the frames in the same order. Offsets count from the
     * end of the index, so the index can be written before it is known
     * how long it is. */
    char* index = NULL;
    size_t indexSize = 0;
    FILE* ix = open_memstream(&index, &indexSize);
    fprintf(ix, "%s\n", PACK_MAGIC);
    /* What the pack holds, as one number: starts keep what they unpacked
     * under it, and a pack with other contents never finds those files. */
    uint64_t id = 1469598103934665603ull;
    for (int i = 0; i < count; ++i) {
        const char* name = frames[i] ? strrchr(argv[3 + i], '/') : NULL;
        name = name ? name + 1 : argv[3 + i];
        const uint64_t parts[2] = {Digest((const unsigned char*)name, strlen(name)),
                                   frames[i] ? Digest(frames[i], csizes[i]) : 0};
        for (int p = 0; p < 2; ++p)
            for (int b = 0; b < 8; ++b) id = (id ^ ((parts[p] >> (8 * b)) & 0xFF)) * 1099511628211ull;
    }
    fprintf(ix, "id %016llx\n", (unsigned long long)id);
    size_t offset = 0;
    for (int i = 0; i < count; ++i) {
        const char* entry = argv[3 + i];
        if (frames[i]) {
            const char* name = strrchr(entry, '/');
            name = name ? name + 1 : entry + 4;
            fprintf(ix, "lib %s %zu %zu %zu\n", name, offset, csizes[i], usizes[i]);
            offset += csizes[i];
        } else {
            fprintf(ix, "group %s\n", entry + 6);
        }
    }
    fprintf(ix, "end\n");
    fclose(ix);
    if (indexSize > PACK_INDEX_MAX) Die("index too long for", argv[1]);

    char partial[4096];
    snprintf(partial, sizeof partial, "%s.partial", argv[1]);
    FILE* out = fopen(partial, "wb");
    if (!out) Die("cannot write", partial);
    fwrite(index, 1, indexSize, out);
    for (int i = 0; i < count; ++i)
        if (frames[i]) fwrite(frames[i], 1, csizes[i], out);
    if (fclose(out) != 0 || rename(partial, argv[1]) != 0) Die("cannot write", argv[1]);
    return 0;
}
