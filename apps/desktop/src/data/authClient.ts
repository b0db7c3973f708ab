// The program's one authentication client, bound to the API client when made.
import type { GoTrueClient } from "@supabase/auth-js";
import { bindAuthClient, createAuthClient } from "./auth";
import { appConfig } from "./config";

export const authClient: GoTrueClient = createAuthClient(appConfig.supabaseUrl, appConfig.supabaseKey);
bindAuthClient(authClient);
