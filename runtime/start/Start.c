/* The RVTLauncher entry at a disc's root. It finds the runtime folder beside
 * itself, unpacks the libraries every start needs from the start pack into
 * memory and loads them, taking the fallback libraries from the host where
 * it has them, then runs the launcher. What it unpacked it keeps in the
 * user's cache, so that later starts load it from there.
 *
 * Written in C and linked against the C library alone, so that it starts
 * on any Linux machine, and small, so that the drive reads it at once
 * (zstd comes from the host, or from the disc's fallback libraries like
 * the rest of that set): directly, or through
 * the host's dynamic loader when the disc gives no execute permission
 * (autorun.sh does that). It sets no environment variable: everything the
 * launcher needs is found through the runtime's own paths, so the programs
 * the launcher starts never inherit any of it. Paths are bytes throughout:
 * the disc's folder may have any name. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zstd.h> /* for the types; the library is loaded below */

#include "Pack.h"

#define RUNTIME_FOLDER ".rvt"
#define START_PACK "start.pack"
/* The files a start reads after the pack, in the order a disc image holds them. */
#define START_FILES "start-files"
/* The fallback group of the zstd library. */
#define ZSTD_LIBRARY "libzstd.so.1"
#define MESSAGE_PROGRAM "rvt-message"
#define LAUNCHER_LIBRARY "libRVTLauncher.so"
#define LAUNCHER_ENTRY "rvt_launcher_main"
/* Given as the first argument when the start is repeated with every
 * fallback library from the disc; never passed on to the launcher. */
#define ALL_FALLBACK_OPTION "--rvt-disc-fallback"
/* ...and without the unpacked libraries kept from an earlier start. */
#define NO_CACHE_OPTION "--rvt-disc-no-cache"
/* The exit status when the system is too old for the runtime and nothing
 * could say so on the screen. */
#define EXIT_TOO_OLD_UNSAID 3

typedef int (*LauncherEntry)(int argc, char** argv, const char* runtimeDir);

static char g_self[PATH_MAX];
static char g_runtime[PATH_MAX];

/* Started through the dynamic loader, /proc/self/exe names the loader; the
 * mapping that holds our own code names this file in either case. */
static int FindSelf(const char* argv0) {
    FILE* maps = fopen("/proc/self/maps", "re");
    if (maps) {
        const uintptr_t here = (uintptr_t)&FindSelf;
        char line[PATH_MAX + 256];
        while (fgets(line, sizeof line, maps)) {
            unsigned long lo = 0, hi = 0;
            int at = 0;
            if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &lo, &hi, &at) < 2 || here < lo || here >= hi) continue;
            line[strcspn(line, "\n")] = '\0';
            if (at > 0 && line[at] == '/' && realpath(line + at, g_self)) {
                fclose(maps);
                return 1;
            }
            break;
        }
        fclose(maps);
    }
    /* Without /proc: a program the kernel started itself has an interpreter
     * (AT_BASE); then argv[0] is all that is left. */
    if (getauxval(AT_BASE) != 0 && realpath("/proc/self/exe", g_self)) return 1;
    return argv0 && strchr(argv0, '/') && realpath(argv0, g_self);
}

static int RuntimePath(const char* name, char* path, size_t size) {
    const int n = snprintf(path, size, "%s/%s", g_runtime, name);
    return n > 0 && (size_t)n < size;
}

/* ---- a system too old for the runtime ---- */

/* Runs the message program; when the disc gives it no execute permission,
 * from a copy in memory. True when it showed its window. */
static int ShowTooOldMessage(void) {
    char path[PATH_MAX];
    if (!RuntimePath(MESSAGE_PROGRAM, path, sizeof path)) return 0;
    const pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) {
        char* args[] = {path, NULL};
        execv(path, args);
        const int in = open(path, O_RDONLY | O_CLOEXEC);
        const int copy = memfd_create(MESSAGE_PROGRAM, MFD_CLOEXEC);
        if (in >= 0 && copy >= 0) {
            char buffer[65536];
            ssize_t n;
            while ((n = read(in, buffer, sizeof buffer)) > 0)
                if (write(copy, buffer, (size_t)n) != n) _exit(127);
            fexecve(copy, args, environ);
        }
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/* Says so: with the disc's message program, or else with the host's own
 * message tools, which autorun.sh knows. */
static int TooOld(const char* why) {
    fprintf(stderr, "RVTLauncher: this system is too old for the disc's runtime: %s\n", why);
    if (ShowTooOldMessage()) return 1;
    char autorun[PATH_MAX];
    const int n = snprintf(autorun, sizeof autorun, "%.*s/autorun.sh", (int)(strrchr(g_runtime, '/') - g_runtime),
                           g_runtime);
    if (n > 0 && (size_t)n < sizeof autorun && access(autorun, R_OK) == 0)
        execl("/bin/sh", "sh", autorun, "--too-old", (char*)NULL);
    return EXIT_TOO_OLD_UNSAID;
}

/* What the loader says when a library needs a newer C or C++ library. */
static int IsTooOldError(const char* error) {
    return error && strstr(error, "version `") &&
           (strstr(error, "`GLIBC_") || strstr(error, "`GLIBCXX_") || strstr(error, "`CXXABI_"));
}

/* "2.36" against "2.35". */
static int VersionBelow(const char* have, const char* need) {
    unsigned a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    if (sscanf(have, "%u.%u", &a1, &a2) < 1 || sscanf(need, "%u.%u", &b1, &b2) < 1) return 0;
    return a1 < b1 || (a1 == b1 && a2 < b2);
}

/* ---- reading ahead ---- */

/* The files a start reads besides the pack, in the order the image holds
 * them: the runtime's (relative to it) and the disc's own (from its root,
 * with a leading slash). */
static int StartFile(const char* line, char* path, size_t size) {
    if (line[0] != '/') return RuntimePath(line, path, size);
    const int n = snprintf(path, size, "%.*s%s", (int)(strrchr(g_runtime, '/') - g_runtime), g_runtime, line);
    return n > 0 && (size_t)n < size;
}

static int Depth(const char* path) {
    int depth = 0;
    for (; *path; ++path) depth += *path == '/';
    return depth;
}

static int ByDepthThenName(const void* a, const void* b) {
    const char* x = *(const char* const*)a;
    const char* y = *(const char* const*)b;
    const int dx = Depth(x), dy = Depth(y);
    return dx != dy ? dx - dy : strcmp(x, y);
}

/* Looks up every file a start reads, and the folders on the way, before
 * any file's data: on a disc the folders' records lie together at the
 * image's start, level by level and sorted by name, so looked up in that
 * order they are read in one pass instead of one trip back there for each
 * folder. */
static void LookUpStartFiles(void) {
    char path[PATH_MAX];
    if (!RuntimePath(START_FILES, path, sizeof path)) return;
    FILE* list = fopen(path, "re");
    if (!list) return;
    char* paths[256];
    int count = 0;
    const size_t rootLength = (size_t)(strrchr(g_runtime, '/') - g_runtime);
    char line[PATH_MAX];
    while (fgets(line, sizeof line, list)) {
        line[strcspn(line, "\n")] = '\0';
        if (!line[0] || !StartFile(line, path, sizeof path)) continue;
        /* The file, then every folder between it and the disc's root. */
        for (char* end = path + strlen(path); end && (size_t)(end - path) > rootLength; end = strrchr(path, '/')) {
            *end = '\0';
            int known = 0;
            for (int i = 0; i < count && !known; ++i) known = strcmp(paths[i], path) == 0;
            if (!known && count < (int)(sizeof paths / sizeof *paths)) paths[count++] = strdup(path);
        }
    }
    fclose(list);
    qsort(paths, (size_t)count, sizeof *paths, ByDepthThenName);
    for (int i = 0; i < count; ++i) {
        if (!paths[i]) continue;
        const int fd = open(paths[i], O_PATH | O_CLOEXEC);
        if (fd >= 0) close(fd);
        free(paths[i]);
    }
}

/* Reads every file a start reads besides the pack, one after the other:
 * they follow the pack on the disc, so the drive reads on from where the
 * pack ends, and the launcher finds them in memory. */
static void ReadStartFiles(void) {
    char path[PATH_MAX];
    if (!RuntimePath(START_FILES, path, sizeof path)) return;
    FILE* list = fopen(path, "re");
    if (!list) return;
    static char buffer[65536];
    char line[PATH_MAX];
    while (fgets(line, sizeof line, list)) {
        line[strcspn(line, "\n")] = '\0';
        if (!line[0] || !StartFile(line, path, sizeof path)) continue;
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }
    fclose(list);
}

/* ---- fallback libraries ---- */

/* The path of `soname` in the runtime's fallback folder, when it is there. */
static int FallbackPath(const char* soname, char* path, size_t size) {
    const int n = snprintf(path, size, "%s/fallback/%s", g_runtime, soname);
    return n > 0 && (size_t)n < size && access(path, R_OK) == 0;
}

/* Loads a fallback group from the host when the host has its first library
 * (and `hostAllowed`), otherwise from the disc. Returns 1 when it came from
 * the host. */
static int LoadFallbackGroup(const char* group, int hostAllowed) {
    char names[1024];
    char path[PATH_MAX];
    snprintf(names, sizeof names, "%s", group);
    char* save = NULL;
    const char* first = strtok_r(names, " ", &save);
    /* A group the disc does not carry is one the launcher does not need. */
    if (!first || !FallbackPath(first, path, sizeof path)) return 0;
    if (hostAllowed && dlopen(first, RTLD_LAZY | RTLD_LOCAL)) return 1;
    dlerror();
    for (const char* name = first; name; name = strtok_r(NULL, " ", &save)) {
        /* Already loaded as another library's dependency: keep that copy. */
        if (dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) continue;
        if (FallbackPath(name, path, sizeof path) && !dlopen(path, RTLD_NOW | RTLD_LOCAL))
            fprintf(stderr, "RVTLauncher: %s\n", dlerror());
    }
    return 0;
}

/* Starts this program again with `option` (and `option2`, when not NULL)
 * before its arguments. Returns only when that failed. */
static void Restart(int argc, char** argv, const char* option, const char* option2) {
    char** args = calloc((size_t)argc + 4, sizeof *args);
    if (!args) return;
    int n = 0;
    const int viaLoader = getauxval(AT_BASE) == 0;
    if (viaLoader) {
        /* We run as the dynamic loader's argument: run the loader again. */
        args[n++] = (char*)"ld.so";
        args[n++] = g_self;
    } else {
        args[n++] = argv[0];
    }
    args[n++] = (char*)option;
    if (option2) args[n++] = (char*)option2;
    for (int i = 1; i < argc; ++i) args[n++] = argv[i];
    execv(viaLoader ? "/proc/self/exe" : g_self, args);
    free(args);
}

/* ---- the pack ---- */

/* zstd's decoder, from the library the zstd fallback group loaded. */
static struct {
    ZSTD_DCtx* (*createDCtx)(void);
    size_t (*freeDCtx)(ZSTD_DCtx*);
    size_t (*decompressDCtx)(ZSTD_DCtx*, void*, size_t, const void*, size_t);
    unsigned (*isError)(size_t);
    const char* (*getErrorName)(size_t);
} Z;

static int LoadZstd(int hostAllowed, int* fromHost) {
    *fromHost |= LoadFallbackGroup(ZSTD_LIBRARY, hostAllowed);
    void* z = dlopen(ZSTD_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    if (!z) return 0;
    *(void**)&Z.createDCtx = dlsym(z, "ZSTD_createDCtx");
    *(void**)&Z.freeDCtx = dlsym(z, "ZSTD_freeDCtx");
    *(void**)&Z.decompressDCtx = dlsym(z, "ZSTD_decompressDCtx");
    *(void**)&Z.isError = dlsym(z, "ZSTD_isError");
    *(void**)&Z.getErrorName = dlsym(z, "ZSTD_getErrorName");
    return Z.createDCtx && Z.freeDCtx && Z.decompressDCtx && Z.isError && Z.getErrorName;
}

/* Where unpacked libraries live: files in memory, loaded through /proc; or,
 * where the system offers no such files, a private folder whose files go as
 * soon as they are loaded. */
static char g_spill[PATH_MAX];

static int NewLibraryFile(const char* name, char* path, size_t size) {
    int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0) {
        snprintf(path, size, "/proc/self/fd/%d", fd);
        if (access(path, R_OK) == 0) return fd;
        close(fd);
    }
    if (!g_spill[0]) {
        const char* tmp = getenv("TMPDIR");
        snprintf(g_spill, sizeof g_spill, "%s/rvt-XXXXXX", tmp && *tmp ? tmp : "/tmp");
        if (!mkdtemp(g_spill)) {
            g_spill[0] = '\0';
            return -1;
        }
    }
    snprintf(path, size, "%s/%s", g_spill, name);
    return open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
}

/* Unpacks one library into a new file; returns its descriptor, -1 on error. */
static int Unpack(ZSTD_DCtx* z, const char* name, const void* frame, size_t csize, size_t size, char* path,
                  size_t pathSize) {
    const int fd = NewLibraryFile(name, path, pathSize);
    if (fd < 0) return -1;
    if (ftruncate(fd, (off_t)size) != 0) {
        close(fd);
        return -1;
    }
    void* map = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return -1;
    }
    const size_t got = Z.decompressDCtx(z, map, size, frame, csize);
    munmap(map, size);
    if (Z.isError(got) || got != size) {
        fprintf(stderr, "RVTLauncher: %s in the start pack is damaged (%s)\n", name,
                Z.isError(got) ? Z.getErrorName(got) : "wrong size");
        close(fd);
        errno = EIO;
        return -1;
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

static int ReadFully(int fd, void* to, size_t size, off_t at) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, (char*)to + done, size - done, at + (off_t)done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        done += (size_t)n;
    }
    return 1;
}

/* ---- unpacked libraries kept for the next start ---- */

/* Unpacking costs a start more than everything else it does before its
 * window shows. So the first start of a runtime keeps what it unpacked in
 * the user's cache, under the pack's id, and later starts load the
 * libraries from there and read nothing of the pack but its index. The copy
 * is written by a detached child at idle priority once the libraries are
 * loaded: a first start waits for none of it. */
#define CACHE_FOLDER "rvt-disc"
#define CACHE_COMPLETE "complete"
/* Entries kept besides the one just made, for other discs' runtimes. */
#define CACHE_KEPT 2
/* Room for a path in the cache: the folder and a library's name. */
#define CACHE_PATH (PATH_MAX + 320)

static char g_cacheParent[PATH_MAX]; /* $XDG_CACHE_HOME, or ~/.cache */
static char g_cacheBase[PATH_MAX + 16];   /* .../rvt-disc; "" when there is no cache */
static char g_cacheEntry[PATH_MAX + 40];  /* .../rvt-disc/ID */
static char g_packId[17];

/* What one start unpacked, for the cache writer. */
struct Unpacked {
    int fd;
    char name[256];
    size_t size;
};
static struct Unpacked g_unpacked[128];
static int g_unpackedCount;

static int IsPackId(const char* id) { return strlen(id) == 16 && strspn(id, "0123456789abcdef") == 16; }

static int CacheFolders(const char* id) {
    const char* xdg = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    int n = -1;
    if (xdg && xdg[0] == '/')
        n = snprintf(g_cacheParent, sizeof g_cacheParent, "%s", xdg);
    else if (home && home[0] == '/')
        n = snprintf(g_cacheParent, sizeof g_cacheParent, "%s/.cache", home);
    const int m = n > 0 ? snprintf(g_cacheEntry, sizeof g_cacheEntry, "%s/" CACHE_FOLDER "/%s", g_cacheParent, id) : -1;
    if (n <= 0 || (size_t)n >= sizeof g_cacheParent || m <= 0 || (size_t)m >= sizeof g_cacheEntry) return 0;
    snprintf(g_cacheBase, sizeof g_cacheBase, "%s/" CACHE_FOLDER, g_cacheParent);
    snprintf(g_packId, sizeof g_packId, "%s", id);
    return 1;
}

/* Removes a folder of plain files (a cache entry). */
static int RemoveEntry(const char* dir) {
    DIR* d = opendir(dir);
    if (d) {
        const int at = dirfd(d);
        for (struct dirent* e; (e = readdir(d));)
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) unlinkat(at, e->d_name, 0);
        closedir(d);
    }
    return rmdir(dir) == 0 || errno == ENOENT;
}

/* True when the entry for this pack is complete, ours, and holds every
 * library the index lists at its size. A damaged one is removed. */
static int CacheUsable(const char* index) {
    if (!g_cacheBase[0]) return 0;
    struct stat st;
    if (lstat(g_cacheEntry, &st) != 0) return 0;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022)) return 0;
    char path[CACHE_PATH];
    snprintf(path, sizeof path, "%s/" CACHE_COMPLETE, g_cacheEntry);
    int usable = lstat(path, &st) == 0 && S_ISREG(st.st_mode);
    for (const char* line = index; usable && line && *line; line = strchr(line, '\n') ? strchr(line, '\n') + 1 : NULL) {
        char name[256];
        unsigned long long offset = 0, csize = 0, size = 0;
        if (sscanf(line, "lib %255s %llu %llu %llu", name, &offset, &csize, &size) != 4) continue;
        usable = strchr(name, '/') == NULL &&
                 snprintf(path, sizeof path, "%s/%s", g_cacheEntry, name) < (int)sizeof path &&
                 lstat(path, &st) == 0 && S_ISREG(st.st_mode) && (unsigned long long)st.st_size == size;
    }
    if (!usable) {
        RemoveEntry(g_cacheEntry);
        return 0;
    }
    /* In use: the writer prunes the entries used longest ago. */
    snprintf(path, sizeof path, "%s/" CACHE_COMPLETE, g_cacheEntry);
    utimensat(AT_FDCWD, path, NULL, 0);
    return 1;
}

/* mtime of an entry's completion mark; 0 when it has none. */
static time_t EntryUsed(const char* dir) {
    char path[CACHE_PATH + 16];
    struct stat st;
    snprintf(path, sizeof path, "%s/" CACHE_COMPLETE, dir);
    return lstat(path, &st) == 0 ? st.st_mtime : 0;
}

/* Removes other starts' abandoned copies and all but the CACHE_KEPT entries
 * used last besides ours. */
static void PruneCache(void) {
    DIR* d = opendir(g_cacheBase);
    if (!d) return;
    struct {
        char path[CACHE_PATH];
        time_t used;
    } entries[16];
    int count = 0;
    const time_t now = time(NULL);
    for (struct dirent* e; (e = readdir(d));) {
        char path[CACHE_PATH];
        struct stat st;
        if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || strcmp(e->d_name, "..") == 0)) continue;
        if (snprintf(path, sizeof path, "%s/%s", g_cacheBase, e->d_name) >= (int)sizeof path) continue;
        if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        const size_t len = strlen(e->d_name);
        if (e->d_name[0] == '.' && len > 4 && strcmp(e->d_name + len - 4, ".tmp") == 0) {
            if (now - st.st_mtime > 3600) RemoveEntry(path);
        } else if (IsPackId(e->d_name) && strcmp(e->d_name, g_packId) != 0) {
            const time_t used = EntryUsed(path);
            if (count < (int)(sizeof entries / sizeof *entries)) {
                snprintf(entries[count].path, sizeof entries[count].path, "%s", path);
                entries[count++].used = used;
            } else {
                RemoveEntry(path);
            }
        }
    }
    closedir(d);
    while (count > CACHE_KEPT) {
        int oldest = 0;
        for (int i = 1; i < count; ++i)
            if (entries[i].used < entries[oldest].used) oldest = i;
        RemoveEntry(entries[oldest].path);
        entries[oldest] = entries[--count];
    }
}

/* Writes the entry from what this start unpacked: into a private folder
 * first, each file synced, then renamed into place, so that an entry that
 * exists is whole. */
static void WriteCacheEntry(void) {
    /* The cache folder's parent may be made, nothing above it. */
    if (mkdir(g_cacheParent, 0700) != 0 && errno != EEXIST) return;
    if (mkdir(g_cacheBase, 0700) != 0 && errno != EEXIST) return;
    /* Libraries are mapped executable: a folder that forbids it cannot
     * serve them. */
    struct statvfs vfs;
    if (statvfs(g_cacheBase, &vfs) != 0 || (vfs.f_flag & ST_NOEXEC)) return;
    char tmp[CACHE_PATH];
    if (snprintf(tmp, sizeof tmp, "%s/.%s.%d.tmp", g_cacheBase, g_packId, (int)getpid()) >= (int)sizeof tmp) return;
    if (mkdir(tmp, 0700) != 0) return;
    const int dir = open(tmp, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int ok = dir >= 0;
    for (int i = 0; ok && i < g_unpackedCount; ++i) {
        const int out = openat(dir, g_unpacked[i].name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        off_t from = 0;
        while (out >= 0 && (size_t)from < g_unpacked[i].size) {
            const ssize_t n = sendfile(out, g_unpacked[i].fd, &from, g_unpacked[i].size - (size_t)from);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
        }
        ok = out >= 0 && (size_t)from == g_unpacked[i].size && fsync(out) == 0;
        if (out >= 0 && close(out) != 0) ok = 0;
    }
    if (ok) {
        const int mark = openat(dir, CACHE_COMPLETE, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ok = mark >= 0 && fsync(mark) == 0 && close(mark) == 0 && fsync(dir) == 0;
    }
    if (dir >= 0) close(dir);
    /* Another start may have put the same entry in place meanwhile. */
    if (!ok || rename(tmp, g_cacheEntry) != 0) {
        RemoveEntry(tmp);
        return;
    }
    const int base = open(g_cacheBase, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base >= 0) {
        fsync(base);
        close(base);
    }
    PruneCache();
}

/* Starts the writer, detached, so that nobody waits for it: not this
 * program, nor whoever reads its output. */
static void KeepUnpacked(void) {
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        if (fork() == 0) {
            setsid();
            const int null = open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3 && null >= 0; ++fd) dup2(null, fd);
            if (setpriority(PRIO_PROCESS, 0, 19) != 0) { /* a writer at normal priority is fine too */ }
            syscall(SYS_ioprio_set, 1 /* IOPRIO_WHO_PROCESS */, 0, 3 << 13 /* IOPRIO_CLASS_IDLE */);
            WriteCacheEntry();
        }
        _exit(0);
    }
    while (waitpid(child, NULL, 0) < 0 && errno == EINTR) {
    }
}

static void CloseUnpacked(void) {
    for (int i = 0; i < g_unpackedCount; ++i) close(g_unpacked[i].fd);
    g_unpackedCount = 0;
}

enum { LOADED, FAILED, RETRY_FROM_DISC, RETRY_UNCACHED, TOO_OLD };

/* Loads everything the pack lists, in its order, from the cache when
 * `useCache` and the cache holds this pack, else unpacked from the pack.
 * On success `launcher` holds the launcher library and `*cached` says
 * where the libraries came from. `why` gets the loader's message on
 * failure. */
static int LoadPack(int pack, int hostAllowed, int useCache, int* cached, void** launcher, char* why,
                    size_t whySize) {
    static char index[PACK_INDEX_MAX + 1];
    const ssize_t got = pread(pack, index, PACK_INDEX_MAX, 0);
    if (got <= 0) {
        snprintf(why, whySize, "cannot read the start pack: %s", strerror(errno));
        return FAILED;
    }
    index[got] = '\0';
    char* end = strstr(index, "\nend\n");
    if (strncmp(index, PACK_MAGIC "\n", sizeof PACK_MAGIC) != 0 || !end) {
        snprintf(why, whySize, "the start pack is damaged or of another version");
        return FAILED;
    }
    const off_t frames = (off_t)(end - index) + 5;
    *end = '\0';

    char id[32] = "";
    const char* idLine = strstr(index, "\nid ");
    *cached = useCache && idLine && sscanf(idLine, "\nid %31s", id) == 1 && IsPackId(id) && CacheFolders(id) &&
              CacheUsable(index);
    if (!useCache) g_cacheBase[0] = '\0';
    /* Only when the frames are read: ask for all of them at once. */
    if (!*cached) posix_fadvise(pack, 0, 0, POSIX_FADV_WILLNEED);

    int fromHost = 0, result = LOADED;
    ZSTD_DCtx* z = NULL;
    if (!*cached) {
        if (!LoadZstd(hostAllowed, &fromHost)) {
            snprintf(why, whySize, "zstd's library (%s) cannot be loaded, from the system or the disc", ZSTD_LIBRARY);
            return fromHost ? RETRY_FROM_DISC : FAILED;
        }
        z = Z.createDCtx();
    }
    void* frame = NULL;
    size_t frameCap = 0;
    char* save = NULL;
    for (char* line = strtok_r(index, "\n", &save); line && result == LOADED; line = strtok_r(NULL, "\n", &save)) {
        if (strncmp(line, "group ", 6) == 0) {
            fromHost |= LoadFallbackGroup(line + 6, hostAllowed);
            continue;
        }
        char name[256];
        unsigned long long offset = 0, csize = 0, size = 0;
        if (sscanf(line, "lib %255s %llu %llu %llu", name, &offset, &csize, &size) != 4) continue;
        char path[CACHE_PATH];
        if (*cached) {
            snprintf(path, sizeof path, "%s/%s", g_cacheEntry, name);
        } else {
            if (csize > frameCap) {
                free(frame);
                frame = malloc(csize);
                frameCap = frame ? csize : 0;
            }
            const int fd = frame && ReadFully(pack, frame, csize, frames + (off_t)offset)
                               ? Unpack(z, name, frame, csize, size, path, sizeof path)
                               : -1;
            if (fd < 0) {
                snprintf(why, whySize, "cannot unpack %s from the start pack: %s", name, strerror(errno));
                result = FAILED;
                break;
            }
            /* Every library the pack loaded answers for its name from now
             * on: the later ones find their dependencies among them, whatever
             * the host's search path holds. Descriptors stay open until the
             * cache has its copy, so no two libraries are ever loaded through
             * the same path. */
            if (g_unpackedCount < (int)(sizeof g_unpacked / sizeof *g_unpacked)) {
                struct Unpacked* u = &g_unpacked[g_unpackedCount++];
                u->fd = fd;
                snprintf(u->name, sizeof u->name, "%s", name);
                u->size = size;
            } else {
                g_cacheBase[0] = '\0'; /* not all of it: no cache entry */
            }
        }
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (g_spill[0]) unlink(path);
        if (!handle) {
            const char* error = dlerror();
            snprintf(why, whySize, "%s", error ? error : "a library cannot be loaded");
            result = IsTooOldError(error) ? TOO_OLD
                     : fromHost           ? RETRY_FROM_DISC
                     : *cached            ? RETRY_UNCACHED
                                          : FAILED;
            /* A copy that does not load is not kept for the next start. */
            if (result == RETRY_UNCACHED) RemoveEntry(g_cacheEntry);
            break;
        }
        if (strcmp(name, LAUNCHER_LIBRARY) == 0) *launcher = handle;
    }
    if (g_spill[0]) rmdir(g_spill);
    free(frame);
    if (z) Z.freeDCtx(z);
    if (result == LOADED && !*launcher) {
        snprintf(why, whySize, "the start pack holds no launcher");
        result = FAILED;
    }
    return result;
}

int main(int argc, char** argv) {
    /* The options a restart adds, in any order, before the launcher's own. */
    int allFromDisc = 0, noCache = 0;
    while (argc > 1 && (strcmp(argv[1], ALL_FALLBACK_OPTION) == 0 || strcmp(argv[1], NO_CACHE_OPTION) == 0)) {
        if (strcmp(argv[1], ALL_FALLBACK_OPTION) == 0) allFromDisc = 1;
        else noCache = 1;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (!FindSelf(argv[0])) {
        fprintf(stderr, "RVTLauncher: cannot tell where this program lies, so its runtime is not found\n");
        return 127;
    }
    const char* slash = strrchr(g_self, '/');
    const int n = snprintf(g_runtime, sizeof g_runtime, "%.*s/" RUNTIME_FOLDER, (int)(slash - g_self), g_self);
    if (n <= 0 || (size_t)n >= sizeof g_runtime || access(g_runtime, R_OK | X_OK) != 0) {
        fprintf(stderr, "RVTLauncher: the runtime folder %s is missing\n", g_runtime);
        return 127;
    }
    if (VersionBelow(gnu_get_libc_version(), RVT_GLIBC_FLOOR)) {
        char why[128];
        snprintf(why, sizeof why, "it has the GNU C library %s, the runtime needs %s", gnu_get_libc_version(),
                 RVT_GLIBC_FLOOR);
        return TooOld(why);
    }

    /* In the order the image holds them: the list, the pack, the rest. */
    LookUpStartFiles();
    char path[PATH_MAX];
    const int pack = RuntimePath(START_PACK, path, sizeof path) ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (pack < 0) {
        fprintf(stderr, "RVTLauncher: the start pack %s cannot be opened: %s\n", path, strerror(errno));
        return 127;
    }
    void* launcher = NULL;
    char why[1024] = "";
    int cached = 0;
    const int loaded = LoadPack(pack, !allFromDisc, !noCache, &cached, &launcher, why, sizeof why);
    close(pack);
    if (loaded == LOADED) ReadStartFiles();
    if (loaded == LOADED && !cached && g_cacheBase[0]) KeepUnpacked();
    CloseUnpacked();
    if (loaded == RETRY_FROM_DISC) Restart(argc, argv, ALL_FALLBACK_OPTION, noCache ? NO_CACHE_OPTION : NULL);
    if (loaded == RETRY_UNCACHED) Restart(argc, argv, NO_CACHE_OPTION, allFromDisc ? ALL_FALLBACK_OPTION : NULL);
    if (loaded == TOO_OLD) return TooOld(why);
    if (loaded != LOADED) {
        fprintf(stderr, "RVTLauncher: %s\n", why);
        return 127;
    }
    const LauncherEntry entry = (LauncherEntry)dlsym(launcher, LAUNCHER_ENTRY);
    if (!entry) {
        fprintf(stderr, "RVTLauncher: the start pack's %s is not the launcher\n", LAUNCHER_LIBRARY);
        return 127;
    }
    return entry(argc, argv, g_runtime);
}
