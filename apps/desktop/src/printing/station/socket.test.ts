// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PrintDevice } from "./identity";
import { printCounterSocket, socketUrl, type SocketEnvironment, type SocketHandlers } from "./socket";

const device: PrintDevice = {
  id: "0f0e0d0c-0000-4000-8000-000000000001",
  name: "Kasa PC",
  os: "windows",
  printer: "Zebra",
};

/** A socket the test opens, answers and closes by hand. */
class FakeSocket {
  static all: FakeSocket[] = [];
  readyState: number = WebSocket.CONNECTING;
  sent: string[] = [];
  closedWith: { code?: number; reason?: string } | null = null;
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(
    readonly url: string,
    readonly protocols: string[],
  ) {
    FakeSocket.all.push(this);
  }
  send(text: string) {
    this.sent.push(text);
  }
  close(code?: number, reason?: string) {
    this.closedWith = { code, reason };
  }
  open() {
    this.readyState = WebSocket.OPEN;
    this.onopen?.();
  }
  receive(data: string) {
    this.onmessage?.({ data });
  }
  drop() {
    this.readyState = WebSocket.CLOSED;
    this.onclose?.();
  }
}

let token: string | null;
let handlers: SocketHandlers & { log: string[] };
const environment: SocketEnvironment = {
  apiUrl: "https://api.tamrel.test",
  accessToken: async () => token,
  openSocket: (url, protocols) => new FakeSocket(url, protocols) as unknown as WebSocket,
};

const latest = () => FakeSocket.all.at(-1)!;
const flush = () => vi.advanceTimersByTimeAsync(0);

function connect() {
  return printCounterSocket("shop-1", "branch-1", () => device, handlers, environment);
}

beforeEach(() => {
  vi.useFakeTimers();
  FakeSocket.all = [];
  token = "tok";
  const log: string[] = [];
  handlers = {
    log,
    onState: (holder) => log.push(`state ${holder ? holder.name : "null"}`),
    onJob: () => log.push("job"),
    onConnection: (open) => log.push(`connection ${open}`),
  };
});

afterEach(() => vi.useRealTimers());

describe("socket address", () => {
  it.each([
    [
      "https://api.tamrel.test",
      undefined,
      "wss://api.tamrel.test/v1/shops/s/print-counters/connect?branchId=b&id=0f0e0d0c-0000-4000-8000-000000000001&name=Kasa+PC&os=windows",
    ],
    [
      "http://127.0.0.1:8787/",
      { printer: "Zebra", problem: null },
      "ws://127.0.0.1:8787/v1/shops/s/print-counters/connect?branchId=b&id=0f0e0d0c-0000-4000-8000-000000000001&name=Kasa+PC&os=windows&printer=Zebra",
    ],
    [
      "http://h",
      { printer: null, problem: "no_printer" as const },
      "ws://h/v1/shops/s/print-counters/connect?branchId=b&id=0f0e0d0c-0000-4000-8000-000000000001&name=Kasa+PC&os=windows&problem=no_printer",
    ],
  ])("%s with %j", (api, status, url) => {
    expect(socketUrl(api, "s", "b", device, status)).toBe(url);
  });
});

describe("print-counter connection", () => {
  it("opens with both subprotocols, sends nothing before the first check, then the status once", async () => {
    const connection = connect();
    await flush();
    const socket = latest();
    expect(socket.protocols).toEqual(["tamrel.v1", "bearer.tok"]);
    expect(socket.url).not.toContain("printer=");
    socket.open();
    expect(socket.sent).toEqual([]);
    expect(handlers.log).toEqual(["connection true", "job"]);
    connection.setStatus("Zebra", "printer_offline");
    connection.setStatus("Zebra", "printer_offline");
    connection.setStatus("Zebra", null);
    connection.setStatus("Zebra", null);
    expect(socket.sent).toEqual([
      '{"type":"status","printer":"Zebra","problem":"printer_offline"}',
      '{"type":"status","printer":"Zebra","problem":null}',
    ]);
  });

  it("pings every 30 s, closes with 4000 'no pong' 10 s later, and any frame cancels the wait", async () => {
    connect();
    await flush();
    const socket = latest();
    socket.open();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(socket.sent).toEqual(["ping"]);
    await vi.advanceTimersByTimeAsync(9_000);
    socket.receive(JSON.stringify({ type: "state", holder: null }));
    await vi.advanceTimersByTimeAsync(5_000);
    expect(socket.closedWith).toBeNull();
    expect(handlers.log.at(-1)).toBe("state null");
    await vi.advanceTimersByTimeAsync(16_000);
    expect(socket.sent).toEqual(["ping", "ping"]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(socket.closedWith).toEqual({ code: 4000, reason: "no pong" });
  });

  it("reconnects after 1, 2, 5, 10, 30 and 30 s, and 1 s again after a socket opened", async () => {
    connect();
    await flush();
    const opened: number[] = [];
    for (const delay of [1_000, 2_000, 5_000, 10_000, 30_000, 30_000]) {
      const before = FakeSocket.all.length;
      latest().drop();
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(FakeSocket.all.length).toBe(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(FakeSocket.all.length).toBe(before + 1);
      opened.push(delay);
    }
    latest().open();
    latest().drop();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(FakeSocket.all.length).toBe(8);
    expect(opened).toHaveLength(6);
  });

  it("counts a missing token as a failed attempt and reads it again next time", async () => {
    token = null;
    connect();
    await flush();
    expect(FakeSocket.all).toHaveLength(0);
    token = "fresh";
    await vi.advanceTimersByTimeAsync(1_000);
    expect(latest().protocols).toEqual(["tamrel.v1", "bearer.fresh"]);
  });

  it("ignores an older socket's late close", async () => {
    connect();
    await flush();
    const old = latest();
    old.open();
    old.drop();
    await vi.advanceTimersByTimeAsync(1_000);
    const current = latest();
    current.open();
    handlers.log.length = 0;
    old.onclose?.();
    expect(handlers.log).toEqual([]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeSocket.all).toHaveLength(2);
  });

  it("closes with 1000 when asked, reports the close once, and never reconnects", async () => {
    const connection = connect();
    await flush();
    const socket = latest();
    socket.open();
    connection.close();
    expect(socket.closedWith).toEqual({ code: 1000, reason: undefined });
    socket.drop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(FakeSocket.all).toHaveLength(1);
    expect(handlers.log.filter((l) => l === "connection false")).toHaveLength(1);
  });

  it("sends the current status again on a new socket, and asks for jobs at every open", async () => {
    const connection = connect();
    await flush();
    latest().open();
    connection.setStatus("Zebra", null);
    latest().drop();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(latest().url).toContain("printer=Zebra");
    latest().open();
    expect(latest().sent).toEqual(['{"type":"status","printer":"Zebra","problem":null}']);
    expect(handlers.log.filter((l) => l === "job")).toHaveLength(2);
  });

  it("ignores frames that are not JSON or of an unknown type", async () => {
    connect();
    await flush();
    latest().open();
    handlers.log.length = 0;
    latest().receive("not json");
    latest().receive('{"type":"other"}');
    latest().receive("pong");
    latest().receive('{"type":"job"}');
    expect(handlers.log).toEqual(["job"]);
  });
});
