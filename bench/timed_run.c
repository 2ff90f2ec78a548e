/* Runs one command and reports its wall time and peak resident memory.
 *
 *   timed_run TIMEOUT_SECONDS STDOUT_FILE STDERR_FILE COMMAND [ARG...]
 *
 * Prints "SECONDS PEAK_RSS_KIB STATUS TIMED_OUT": STATUS is the exit status, or
 * minus the signal number. The child is forked from this small process rather
 * than from Python, because Linux carries the parent's resident size into the
 * child's peak across exec.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static volatile pid_t child;
static volatile sig_atomic_t timed_out;

static void on_alarm(int sig) {
  (void)sig;
  timed_out = 1;
  kill(child, SIGKILL);
}

static void redirect(int fd, const char *path, int flags) {
  int f = open(path, flags, 0644);
  if (f < 0 || dup2(f, fd) < 0) _exit(126);
  close(f);
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: timed_run TIMEOUT_SECONDS STDOUT_FILE STDERR_FILE COMMAND [ARG...]\n");
    return 64;
  }
  unsigned timeout = (unsigned)atoi(argv[1]);

  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    redirect(0, "/dev/null", O_RDONLY);
    redirect(1, argv[2], O_WRONLY | O_CREAT | O_TRUNC);
    redirect(2, argv[3], O_WRONLY | O_CREAT | O_TRUNC);
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  signal(SIGALRM, on_alarm);
  alarm(timeout);

  int status;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR) return 1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  alarm(0);

  double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  printf("%.6f %ld %d %d\n", seconds, usage.ru_maxrss, code, (int)timed_out);
  return 0;
}
