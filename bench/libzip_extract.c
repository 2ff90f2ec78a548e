/* A small libzip-based peer for the benchmark.
 *
 *   libzip_extract [-p PASSWORD_FILE] ARCHIVE DIR   extract every item into DIR
 *   libzip_extract -l ARCHIVE                       list name and size of every item
 *
 * Exits 0 only when every item was read in full and its CRC matched.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <zip.h>

/* A 256 KiB copy buffer. main allocates it once and every extract_item call reuses it. */
enum { BUF_SIZE = 256 * 1024 };

/* Always returns 1, so a caller can write "return fail(...)" or "rc = fail(...)" in one step. */
static int fail(const char *what, const char *detail) {
  fprintf(stderr, "libzip_extract: %s: %s\n", what, detail);
  return 1;
}

/* Creates every folder of path up to its last '/', like mkdir -p. */
static int make_parents(char *path) {
  /* Starts one past the first character, so the leading '/' of an absolute DIR never yields an
     empty mkdir. Each '/' is cut to '\0' for the call and then put back. The last component is
     never created: for "out/a/b.txt" only "out" and "out/a" are made. */
  for (char *p = path + 1; *p; p++) {
    if (*p != '/') continue;
    *p = '\0';
    int r = mkdir(path, 0755);
    *p = '/';
    /* A folder that already exists is not an error, so items sharing a folder don't fail. */
    if (r != 0 && errno != EEXIST) return -1;
  }
  return 0;
}

/* Rejects absolute names and names that climb out of the target folder. */
static int unsafe_name(const char *name) {
  if (name[0] == '/') return 1;
  /* Tests the start of every '/'-separated component. ".." is refused only as a whole component:
     "a/../b" and "a/.." are refused, "a/..b" passes. */
  for (const char *p = name; *p;) {
    if (p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == '\0')) return 1;
    const char *slash = strchr(p, '/');
    if (!slash) break;
    p = slash + 1;
  }
  return 0;
}

static char *read_password(const char *file) {
  FILE *f = fopen(file, "rb");
  if (!f) return NULL;
  /* A static buffer, so the returned pointer stays valid after return. Each call overwrites it. At
     most 1023 bytes are kept, leaving room for the terminator. */
  static char pw[1024];
  size_t n = fread(pw, 1, sizeof pw - 1, f);
  fclose(f);
  while (n > 0 && (pw[n - 1] == '\n' || pw[n - 1] == '\r')) n--;
  pw[n] = '\0';
  return pw;
}

static int extract_item(zip_t *za, zip_uint64_t i, const char *dir, char *buf) {
  zip_stat_t st;
  if (zip_stat_index(za, i, 0, &st) != 0) return fail("stat", zip_strerror(za));
  if (unsafe_name(st.name)) return fail("unsafe name", st.name);

  /* The two extra bytes are the joining '/' and the terminator. */
  size_t len = strlen(dir) + strlen(st.name) + 2;
  char *path = malloc(len);
  snprintf(path, len, "%s/%s", dir, st.name);
  int rc = 0;
  if (make_parents(path) != 0) {
    rc = fail(path, strerror(errno));
  } else if (st.name[strlen(st.name) - 1] == '/') {
    if (mkdir(path, 0755) != 0 && errno != EEXIST) rc = fail(path, strerror(errno));
  } else {
    zip_file_t *zf = zip_fopen_index(za, i, 0);
    /* The output file is opened only after the item opened, so a failing item leaves no empty file
       behind. */
    int fd = zf ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (!zf) {
      rc = fail(st.name, zip_strerror(za));
    } else if (fd < 0) {
      rc = fail(path, strerror(errno));
    } else {
      zip_int64_t n;
      /* Stops at the first short write. A zero return ends the loop normally. */
      while (rc == 0 && (n = zip_fread(zf, buf, BUF_SIZE)) > 0)
        if (write(fd, buf, (size_t)n) != n) rc = fail(path, strerror(errno));
      /* A negative count from zip_fread is a read failure inside the archive, not end of data. */
      if (rc == 0 && n < 0) rc = fail(st.name, zip_file_strerror(zf));
      /* Sets both the access and modification times to the item's time, and only when libzip
         reports that time as valid. */
      if (rc == 0 && (st.valid & ZIP_STAT_MTIME)) {
        struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
        futimens(fd, times);
      }
    }
    /* Close errors are reported only when nothing failed earlier, so the first message printed is
       the first fault. */
    if (fd >= 0 && close(fd) != 0 && rc == 0) rc = fail(path, strerror(errno));
    if (zf && zip_fclose(zf) != 0 && rc == 0) rc = fail(st.name, "read error");
  }
  free(path);
  return rc;
}

static int list(zip_t *za) {
  zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; i++) {
    zip_stat_t st;
    if (zip_stat_index(za, (zip_uint64_t)i, 0, &st) != 0) return fail("stat", zip_strerror(za));
    printf("%12llu  %s\n", (unsigned long long)st.size, st.name);
  }
  return 0;
}

static zip_t *open_archive(const char *file) {
  int err = 0;
  zip_t *za = zip_open(file, ZIP_RDONLY, &err);
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, err);
    fail(file, zip_error_strerror(&e));
    zip_error_fini(&e);
  }
  return za;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "-l") == 0) {
    zip_t *za = open_archive(argv[2]);
    if (!za) return 1;
    int rc = list(za);
    zip_discard(za);
    return rc;
  }

  const char *password_file = NULL;
  /* "-p FILE" is removed from argv, so the rest is checked exactly like the form without a
     password. */
  if (argc == 5 && strcmp(argv[1], "-p") == 0) {
    password_file = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 3) {
    fprintf(stderr, "usage: libzip_extract [-p PASSWORD_FILE] ARCHIVE DIR | -l ARCHIVE\n");
    /* 64 is the usual usage-error exit status. */
    return 64;
  }

  zip_t *za = open_archive(argv[1]);
  if (!za) return 1;
  if (password_file) {
    const char *pw = read_password(password_file);
    if (!pw || zip_set_default_password(za, pw) != 0) return fail(password_file, "cannot use password");
  }
  char *buf = malloc(BUF_SIZE);
  zip_int64_t count = zip_get_num_entries(za, 0);
  int rc = 0;
  /* Stops at the first failing item, and its status becomes the exit status. */
  for (zip_int64_t i = 0; i < count && rc == 0; i++) rc = extract_item(za, (zip_uint64_t)i, argv[2], buf);
  free(buf);
  zip_discard(za);
  return rc;
}
