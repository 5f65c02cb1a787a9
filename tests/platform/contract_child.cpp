// A program for the process rows to start: it lives until it is ended, a minute at most, so that
// none is left behind when a row fails half-way.
#include <chrono>
#include <thread>

int main() { std::this_thread::sleep_for(std::chrono::minutes(1)); }
