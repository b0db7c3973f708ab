/*
 * Hands the program to run(), which never returns here.
 */
#include "app/run.hpp"

int main() { tamrel::run(); }
