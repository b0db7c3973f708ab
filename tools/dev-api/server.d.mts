// Types of the stand-in's entry points, for the page's TypeScript tests.
export interface DevApiState {
  config: Record<string, unknown>;
  requests: Array<{
    method: string;
    path: string;
    query: string;
    branchId: string | null;
    desktopVersion: string | null;
    authorized: boolean;
    idempotencyKey: string | null;
    at: number;
  }>;
  sessions: Map<string, { id: string; userId: string; revoked: boolean }>;
  shops: Map<string, { id: string; name: string; branches: Array<{ id: string; name: string }> } & Record<string, unknown>>;
  [key: string]: unknown;
}

export interface RunningDevApi {
  port: number;
  url: string;
  state: DevApiState;
  close(): Promise<void>;
}

export const DEFAULT_PORT: number;
export function isAllowedOrigin(origin: string | undefined): boolean;
export function startDevApi(options?: { port?: number }): Promise<RunningDevApi>;
