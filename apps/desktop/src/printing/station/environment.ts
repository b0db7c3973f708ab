// The counter connection's real surroundings: the API's address, the signed-in
// user's access token (read afresh for every attempt) and the page's WebSocket.
import { appConfig } from "../../data/config";
import { authClient } from "../../data/authClient";
import type { SocketEnvironment } from "./socket";

export function browserSocketEnvironment(): SocketEnvironment {
  return {
    apiUrl: appConfig.apiUrl,
    accessToken: async () => (await authClient.getSession()).data.session?.access_token ?? null,
    openSocket: (url, protocols) => new WebSocket(url, protocols),
  };
}
