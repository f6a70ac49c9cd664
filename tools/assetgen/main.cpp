// keglaro_assetgen [--times] [--threads N] OUTPUT_DIR: makes every mesh, texture, sound and music
// track of the game. --times prints how long each job took; --threads caps the worker threads.
// The jobs run on all cores; each seeds its own random source, so the files are the same
// byte for byte on every run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common.h"
#include "Output.h"

int main(int argc, char** argv) {
  using namespace kg::assetgen;
  bool times = false;
  // hardware_concurrency may return 0 when the count is unknown; the lower bound still leaves one
  // worker.
  unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  const char* outputDir = nullptr;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--times") {
      times = true;
    } else if (arg == "--threads" && a + 1 < argc) {
      // atoi gives 0 for text that is not a number, which the clamp turns into 1 thread.
      threadCount = static_cast<unsigned>(std::clamp(std::atoi(argv[++a]), 1, 64));
    } else if (!outputDir && !arg.empty() && arg[0] != '-') {
      outputDir = argv[a];
    } else {
      // Clearing the directory makes any bad argument end in the usage text, even after a valid
      // directory. A second directory, or --threads as the last argument, lands here too.
      outputDir = nullptr;
      break;
    }
  }
  if (!outputDir) {
    std::fprintf(stderr, "usage: %s [--times] [--threads N] OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();

  std::vector<Job> jobs;
  addMusicJobs(jobs);
  addSoundJobs(jobs);
  addMeshJobs(jobs);
  addBallTextureJobs(jobs);
  addAlleyTextureJobs(jobs);
  addBackdropJobs(jobs);
  addCentreJobs(jobs);
  addInterfaceTextureJobs(jobs);
  addIconJobs(jobs);
  addHouseAdJobs(jobs);
  // Heaviest jobs start first, so a long one is less likely to run alone at the end while other
  // threads sit idle. Equal weights keep the order in which they were added.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.weight > b.weight; });

  try {
    Output output(outputDir);
    std::atomic<std::size_t> nextJob{0};
    std::mutex errorMutex;
    std::vector<std::string> errors;
    auto worker = [&] {
      // The atomic increment hands each index to exactly one worker. The job list must not change
      // from here until the threads are joined.
      for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
        // Caught per job: an exception leaving a thread's function would terminate the program.
        // The worker records the failure and goes on to the next job.
        try {
          const auto jobStart = std::chrono::steady_clock::now();
          jobs[i].run(output);
          if (times) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - jobStart).count();
            // The same mutex guards the error list and keeps the timing lines in turn.
            std::lock_guard lock(errorMutex);
            std::printf("  %6.3f s  %s\n", s, jobs[i].name.c_str());
          }
        } catch (const std::exception& e) {
          std::lock_guard lock(errorMutex);
          errors.push_back(jobs[i].name + ": " + e.what());
        }
      }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < threadCount; ++t) threads.emplace_back(worker);
    // After the joins no worker is left, so errors can be read without the lock.
    for (std::thread& t : threads) t.join();
    for (const std::string& e : errors) std::fprintf(stderr, "keglaro_assetgen: %s\n", e.c_str());
    // One failed job is enough to skip the manifest and return 1; bad arguments return 2.
    if (!errors.empty()) return 1;
    output.writeManifest();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("keglaro_assetgen: %zu resources in %s (%.2f s)\n", output.resources().size(), outputDir, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keglaro_assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
