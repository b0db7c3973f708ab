// The print-counter connection: one WebSocket to the API at a time, kept alive
// with pings, reopened after every loss on a growing delay, and closed for good
// only when the page asks.
import type { PrintCounter, PrintDevice, StationProblem } from "./identity";

export const RECONNECT_DELAYS_MS = [1_000, 2_000, 5_000, 10_000, 30_000];
export const PING_INTERVAL_MS = 30_000;
export const PONG_WAIT_MS = 10_000;
export const NO_PONG_CLOSE = { code: 4000, reason: "no pong" };
export const PAGE_CLOSE_CODE = 1000;
export const SUBPROTOCOL = "tamrel.v1";

export interface SocketHandlers {
  onState(holder: PrintCounter | null): void;
  onJob(): void;
  onConnection(open: boolean): void;
}

export interface StationStatus {
  printer: string | null;
  problem: StationProblem | null;
}

export interface PrintCounterConnection {
  setStatus(printer: string | null, problem: StationProblem | null): void;
  close(): void;
}

/** What the connection needs from outside; tests give their own. */
export interface SocketEnvironment {
  apiUrl: string;
  accessToken(): Promise<string | null>;
  openSocket(url: string, protocols: string[]): WebSocket;
}

export function socketUrl(
  apiUrl: string,
  shopId: string,
  branchId: string,
  device: PrintDevice,
  status?: StationStatus,
): string {
  const query = new URLSearchParams({ branchId, id: device.id, name: device.name, os: device.os });
  if (status?.printer) query.set("printer", status.printer);
  if (status?.problem) query.set("problem", status.problem);
  const base = apiUrl.replace(/^http/, "ws").replace(/\/+$/, "");
  return `${base}/v1/shops/${encodeURIComponent(shopId)}/print-counters/connect?${query.toString()}`;
}

function reconnectDelay(attempt: number): number {
  return RECONNECT_DELAYS_MS[Math.min(attempt, RECONNECT_DELAYS_MS.length) - 1];
}

export function printCounterSocket(
  shopId: string,
  branchId: string,
  deviceSource: () => PrintDevice | Promise<PrintDevice>,
  handlers: SocketHandlers,
  environment: SocketEnvironment,
): PrintCounterConnection {
  let closed = false;
  let socket: WebSocket | null = null;
  let attempt = 0;
  let reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  let pingTimer: ReturnType<typeof setInterval> | null = null;
  let pongTimer: ReturnType<typeof setTimeout> | null = null;
  // Unset until the first printer check has answered: the API is told nothing before that.
  let status: StationStatus | undefined;
  let lastSent: string | null = null;

  const stopTimers = () => {
    if (pingTimer) clearInterval(pingTimer);
    if (pongTimer) clearTimeout(pongTimer);
    pingTimer = null;
    pongTimer = null;
  };

  const sendStatus = () => {
    if (!status || !socket || socket.readyState !== WebSocket.OPEN) return;
    const text = JSON.stringify({ type: "status", printer: status.printer, problem: status.problem });
    if (text === lastSent) return;
    lastSent = text;
    socket.send(text);
  };

  const scheduleReconnect = () => {
    if (closed) return;
    attempt += 1;
    reconnectTimer = setTimeout(() => {
      reconnectTimer = null;
      void connect();
    }, reconnectDelay(attempt));
  };

  const connect = async () => {
    if (closed) return;
    let token: string | null;
    let device: PrintDevice;
    try {
      token = await environment.accessToken();
      device = await deviceSource();
    } catch {
      if (!closed) scheduleReconnect();
      return;
    }
    if (closed) return;
    if (!token) {
      scheduleReconnect();
      return;
    }
    let opened: WebSocket;
    try {
      opened = environment.openSocket(socketUrl(environment.apiUrl, shopId, branchId, device, status), [
        SUBPROTOCOL,
        `bearer.${token}`,
      ]);
    } catch {
      scheduleReconnect();
      return;
    }
    socket = opened;

    opened.onopen = () => {
      if (socket !== opened) return;
      attempt = 0;
      stopTimers();
      pingTimer = setInterval(() => {
        if (socket !== opened || opened.readyState !== WebSocket.OPEN) return;
        opened.send("ping");
        pongTimer ??= setTimeout(() => {
          pongTimer = null;
          opened.close(NO_PONG_CLOSE.code, NO_PONG_CLOSE.reason);
        }, PONG_WAIT_MS);
      }, PING_INTERVAL_MS);
      lastSent = null;
      sendStatus();
      handlers.onConnection(true);
      handlers.onJob();
    };

    opened.onmessage = (event: MessageEvent) => {
      if (socket !== opened) return;
      if (pongTimer) clearTimeout(pongTimer);
      pongTimer = null;
      if (event.data === "pong") return;
      let frame: unknown;
      try {
        frame = JSON.parse(String(event.data));
      } catch {
        return;
      }
      if (typeof frame !== "object" || frame === null) return;
      const { type, holder } = frame as { type?: unknown; holder?: unknown };
      if (type === "state") handlers.onState((holder ?? null) as PrintCounter | null);
      else if (type === "job") handlers.onJob();
    };

    opened.onclose = () => {
      if (socket !== opened) return;
      socket = null;
      stopTimers();
      handlers.onConnection(false);
      scheduleReconnect();
    };
  };

  void connect();

  return {
    setStatus(printer, problem) {
      status = { printer, problem };
      sendStatus();
    },
    close() {
      if (closed) return;
      closed = true;
      if (reconnectTimer) clearTimeout(reconnectTimer);
      reconnectTimer = null;
      stopTimers();
      socket?.close(PAGE_CLOSE_CODE);
    },
  };
}
