/* Prints the content types GIO finds for a folder's tree, best first: what
 * the desktop asks when a volume is mounted (gio info on a folder only
 * reports inode/directory). */
#include <gio/gio.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    GFile* root = g_file_new_for_commandline_arg(argv[1]);
    char** types = g_content_type_guess_for_tree(root);
    for (char** t = types; *t; ++t) printf("%s\n", *t);
    g_strfreev(types);
    g_object_unref(root);
    return 0;
}
