// The page's root, mounted in this order: theme, query cache, router; the one
// route renders the recovery state around AuthGate, which owns everything below.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router-dom";
import { ThemeProvider } from "../ui/theme/ThemeProvider";
import { AuthGate } from "./AuthGate";
import { RecoveryProvider } from "../data/recovery";
import { registerPrintingStation } from "./printStation";
import "./frame.css";

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { retry: 1, refetchOnWindowFocus: true } } });
}

/** Real URL paths, so each history entry carries the router's index for the history buttons. */
export function createAppRouter() {
  return createBrowserRouter([
    {
      path: "*",
      element: (
        <RecoveryProvider>
          <AuthGate />
        </RecoveryProvider>
      ),
    },
  ]);
}

export function mountApp(container: HTMLElement): void {
  registerPrintingStation();
  const queryClient = createQueryClient();
  const router = createAppRouter();
  createRoot(container).render(
    <StrictMode>
      <ThemeProvider>
        <QueryClientProvider client={queryClient}>
          <RouterProvider router={router} />
        </QueryClientProvider>
      </ThemeProvider>
    </StrictMode>,
  );
}
