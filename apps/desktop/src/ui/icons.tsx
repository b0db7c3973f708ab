// Line icons on a 24-unit square in the current text colour, hidden from
// assistive technology.
import type { ReactNode } from "react";

function Icon({ children, stroke = 2 }: { children: ReactNode; stroke?: number }) {
  return (
    <svg
      className="ui-icon"
      viewBox="0 0 24 24"
      width="1.05em"
      height="1.05em"
      fill="none"
      stroke="currentColor"
      strokeWidth={stroke}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export const ShopIcon = () => (
  <Icon>
    <path d="M3 9l1.5-5h15L21 9" />
    <path d="M3 9c0 1.7 1.3 3 3 3s3-1.3 3-3c0 1.7 1.3 3 3 3s3-1.3 3-3c0 1.7 1.3 3 3 3s3-1.3 3-3" />
    <path d="M5 12v8h14v-8" />
    <path d="M10 20v-5h4v5" />
  </Icon>
);

export const GlobeIcon = () => (
  <Icon>
    <circle cx="12" cy="12" r="9" />
    <path d="M3 12h18" />
    <path d="M12 3c2.5 2.5 3.8 5.5 3.8 9s-1.3 6.5-3.8 9c-2.5-2.5-3.8-5.5-3.8-9S9.5 5.5 12 3z" />
  </Icon>
);

export const PhoneIcon = () => (
  <Icon>
    <rect x="6.5" y="2.5" width="11" height="19" rx="2.5" />
    <path d="M11 18h2" />
  </Icon>
);

export const SimIcon = () => (
  <Icon>
    <path d="M6 3h8l4 4v14H6z" />
    <rect x="9" y="11" width="6" height="6" rx="1" />
  </Icon>
);

export const CalendarIcon = () => (
  <Icon>
    <rect x="3.5" y="5" width="17" height="15.5" rx="2.5" />
    <path d="M3.5 10h17M8 3v4M16 3v4" />
  </Icon>
);

export const ChevronLeftIcon = () => (
  <Icon>
    <path d="m15 6-6 6 6 6" />
  </Icon>
);

export const ChevronRightIcon = () => (
  <Icon>
    <path d="m9 6 6 6-6 6" />
  </Icon>
);

export const CheckIcon = () => (
  <Icon stroke={2.6}>
    <path d="m5 12.5 4.5 4.5L19 7.5" />
  </Icon>
);

export const PauseIcon = () => (
  <Icon stroke={2.6}>
    <path d="M9 6v12M15 6v12" />
  </Icon>
);

export const ReturnIcon = () => (
  <Icon>
    <path d="M9 14 4 9l5-5" />
    <path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11" />
  </Icon>
);

export const ShieldCheckIcon = () => (
  <Icon>
    <path d="M12 3 4.5 6v5.5c0 4.5 3.2 8.2 7.5 9.5 4.3-1.3 7.5-5 7.5-9.5V6z" />
    <path d="m8.8 12 2.2 2.2 4.3-4.4" />
  </Icon>
);

export const ClockIcon = () => (
  <Icon>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 7v5l3.5 2" />
  </Icon>
);

export const TurkishFlagIcon = () => (
  <svg
    className="ui-flag"
    viewBox="0 0 30 20"
    width="1.35em"
    height="0.9em"
    aria-hidden="true"
    focusable="false"
    style={{ borderRadius: 2 }}
  >
    <rect width="30" height="20" fill="#E30A17" />
    <circle cx="11.25" cy="10" r="5" fill="#FFFFFF" />
    <circle cx="12.5" cy="10" r="4" fill="#E30A17" />
    <polygon
      fill="#FFFFFF"
      points="17.10,10.00 18.79,9.41 18.83,7.62 19.91,9.05 21.62,8.53 20.60,10.00 21.62,11.47 19.91,10.95 18.83,12.38 18.79,10.59"
    />
  </svg>
);
