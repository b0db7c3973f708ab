import { configErrorText, configProblems, type AppConfig } from "./configRules";

declare const __TAMREL_CONFIG__: AppConfig;
declare const __APP_VERSION__: string;

function loadConfig(): AppConfig {
  const config = typeof __TAMREL_CONFIG__ === "object" ? __TAMREL_CONFIG__ : ({} as Partial<AppConfig>);
  const problems = configProblems(config);
  if (problems.length > 0) throw new Error(configErrorText(problems));
  return config as AppConfig;
}

/** Checked once when the page's script loads; a bad value stops the page here. */
export const appConfig: AppConfig = loadConfig();

/** The program's version, from package.json at build time; sent as x-desktop-version. */
export const appVersion: string = __APP_VERSION__;
