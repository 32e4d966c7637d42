/* The floor of the start-up bench: a plain SDL program that opens a 640x480 window with the
   same renderer as the game, presents one white frame, notes the wall-clock time of it in the
   file ZIGZAGGO_LATENCY_LOG names (as the game does), and then blocks in SDL_WaitEvent until it
   is ended: an idle SDL program can cost no less. */
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(void) {
  const char* log = getenv("ZIGZAGGO_LATENCY_LOG");
  SDL_SetMainReady();
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640, 480, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
  if (renderer == NULL) return 1;
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  FILE* f = log != NULL ? fopen(log, "a") : NULL;
  if (f != NULL) {
    fprintf(f, "first screen presented at %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    fclose(f);
  }
  for (;;) {
    SDL_Event e;
    if (SDL_WaitEvent(&e) && e.type == SDL_QUIT) break;
  }
  SDL_Quit();
  return 0;
}
