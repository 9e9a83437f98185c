/* The RVTLauncher entry at a disc's root. It finds the runtime folder beside
 * itself, loads the fallback libraries the host lacks, then loads the
 * launcher from the runtime and runs it.
 *
 * Written in C and linked against the C library alone, so that it starts on
 * any Linux machine: directly, or through the host's dynamic loader when the
 * disc gives no execute permission (autorun.sh does that). It sets no
 * environment variable: everything the launcher needs is found through the
 * runtime's own paths, so the programs the launcher starts never inherit
 * any of it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FallbackGroups.h"

#define RUNTIME_FOLDER ".rvt"
/* The files every start reads, in the order a disc image holds them. */
#define START_FILES "start-files"
#define LAUNCHER_LIBRARY "lib/libRVTLauncher.so"
#define LAUNCHER_ENTRY "rvt_launcher_main"
/* Given as the first argument when the start is repeated with every
 * fallback library from the disc; never passed on to the launcher. */
#define ALL_FALLBACK_OPTION "--rvt-disc-fallback"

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

/* True when every page of the open file is in the page cache already. */
static int Cached(int fd, off_t size) {
    if (size <= 0) return 1;
    void* map = mmap(NULL, (size_t)size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pages = ((size_t)size + (size_t)page - 1) / (size_t)page;
    unsigned char* resident = malloc(pages);
    int all = resident && mincore(map, (size_t)size, resident) == 0;
    for (size_t i = 0; all && i < pages; ++i) all = resident[i] & 1;
    free(resident);
    munmap(map, (size_t)size);
    return all;
}

/* Reads the files every start needs, whole and in the order the disc holds
 * them, before anything is loaded: loaded page by page, as the loader would
 * do, they would cost a slow drive a seek for nearly every page. Files that
 * are cached already are skipped. */
static void ReadStartFilesAhead(void) {
    char path[PATH_MAX];
    if (snprintf(path, sizeof path, "%s/" START_FILES, g_runtime) >= (int)sizeof path) return;
    FILE* list = fopen(path, "re");
    if (!list) return;
    const size_t chunk = 1 << 20;
    char* buffer = malloc(chunk);
    char name[PATH_MAX];
    while (buffer && fgets(name, sizeof name, list)) {
        name[strcspn(name, "\n")] = '\0';
        if (!name[0] || snprintf(path, sizeof path, "%s/%s", g_runtime, name) >= (int)sizeof path) continue;
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && !Cached(fd, st.st_size))
            while (read(fd, buffer, chunk) > 0) {
            }
        close(fd);
    }
    free(buffer);
    fclose(list);
}

/* The path of `soname` in the runtime's fallback folder, when it is there. */
static int FallbackPath(const char* soname, char* path, size_t size) {
    const int n = snprintf(path, size, "%s/fallback/%s", g_runtime, soname);
    return n > 0 && (size_t)n < size && access(path, R_OK) == 0;
}

/* Loads each fallback group from the host when the host has its first
 * library (and `hostAllowed`), otherwise from the disc. Returns 1 when some
 * group was taken from the host. */
static int LoadFallbackGroups(int hostAllowed) {
    int fromHost = 0;
    for (const char* const* group = kFallbackGroups; *group; ++group) {
        char names[1024];
        char path[PATH_MAX];
        snprintf(names, sizeof names, "%s", *group);
        char* save = NULL;
        const char* first = strtok_r(names, " ", &save);
        /* A group the disc does not carry is one the launcher does not need. */
        if (!first || !FallbackPath(first, path, sizeof path)) continue;
        if (hostAllowed && dlopen(first, RTLD_LAZY | RTLD_LOCAL)) {
            fromHost = 1;
            continue;
        }
        dlerror();
        for (const char* name = first; name; name = strtok_r(NULL, " ", &save)) {
            /* Already loaded as another library's dependency: keep that copy. */
            if (dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) continue;
            if (FallbackPath(name, path, sizeof path) && !dlopen(path, RTLD_NOW | RTLD_LOCAL))
                fprintf(stderr, "RVTLauncher: %s\n", dlerror());
        }
    }
    return fromHost;
}

/* Starts this program again with every fallback library from the disc: a
 * host library was found but is too old for the launcher. Returns only when
 * that failed. */
static void RestartWithDiscLibraries(int argc, char** argv) {
    char** args = calloc((size_t)argc + 3, sizeof *args);
    if (!args) return;
    int n = 0;
    if (getauxval(AT_BASE) == 0) {
        /* We run as the dynamic loader's argument: run the loader again. */
        args[n++] = (char*)"ld.so";
        args[n++] = g_self;
        args[n++] = (char*)ALL_FALLBACK_OPTION;
        for (int i = 1; i < argc; ++i) args[n++] = argv[i];
        execv("/proc/self/exe", args);
    } else {
        args[n++] = argv[0];
        args[n++] = (char*)ALL_FALLBACK_OPTION;
        for (int i = 1; i < argc; ++i) args[n++] = argv[i];
        execv(g_self, args);
    }
    free(args);
}

int main(int argc, char** argv) {
    const int allFromDisc = argc > 1 && strcmp(argv[1], ALL_FALLBACK_OPTION) == 0;
    if (allFromDisc) {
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

    ReadStartFilesAhead();
    const int fromHost = LoadFallbackGroups(!allFromDisc);
    char library[PATH_MAX];
    if (snprintf(library, sizeof library, "%s/" LAUNCHER_LIBRARY, g_runtime) >= (int)sizeof library) {
        fprintf(stderr, "RVTLauncher: the path of the runtime folder %s is too long\n", g_runtime);
        return 127;
    }
    void* launcher = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!launcher) {
        const char* why = dlerror();
        if (fromHost) RestartWithDiscLibraries(argc, argv);
        fprintf(stderr, "RVTLauncher: %s\n", why ? why : "the launcher cannot be loaded");
        return 127;
    }
    const LauncherEntry entry = (LauncherEntry)dlsym(launcher, LAUNCHER_ENTRY);
    if (!entry) {
        fprintf(stderr, "RVTLauncher: %s is not the launcher\n", library);
        return 127;
    }
    return entry(argc, argv, g_runtime);
}
